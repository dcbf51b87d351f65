/*
 * Positions a total under a grid column, by code through `place` or by itself on the first show.
 */
#include "runner/forms/brow_sum_box.h"

#include "runner/forms/basegrid.h"

namespace portiva {

BrowSumBox::BrowSumBox(FormContext&, QWidget* parent, int column, int offset)
    : QLineEdit(parent), pos(column), ofs(offset) {
    setReadOnly(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFocusPolicy(Qt::NoFocus);
}

bool BrowSumBox::place(basegrid* grid) {
    if (!grid && parentWidget())
        grid = parentWidget()->findChild<basegrid*>(QStringLiteral("datagrid"));
    if (!grid) return false;
    int left = grid->x() + ofs;
    for (int c = 0; c < pos - 1; ++c)
        left += grid->columnWidth(c) + 1;
    // Moving the left edge by `ext` and widening by the same amount keeps the right edge on the
    // column. With the grid at x 10, `ofs` 1, widths 50 and 60, `pos` 3 and `ext` 4, left is 11 +
    // 51 + 61 - 4 = 119.
    left -= ext;
    setGeometry(left, grid->y() + grid->height() + 5, grid->columnWidth(pos - 1) + ext, height());
    placed_ = true;
    return true;
}

void BrowSumBox::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    if (!placed_) place();
}

}  // namespace portiva
