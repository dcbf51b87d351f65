/*
 * Builds a grid of exclusive radio buttons whose ids in the button group equal their list
 * positions, so the checked id is the item index.
 */
#include "radio_group.h"

#include <QGridLayout>
#include <QRadioButton>

namespace plenvo {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent) {
    auto* grid = new QGridLayout(this);
    // The layout divides by this count, so it must be at least 1; with 3 columns, item 4 lands in
    // row 1, column 1.
    columns = std::max(columns, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        buttons_.addButton(b, i);
        grid->addWidget(b, i / columns, i % columns);
    }
}

void TRadioGroup::setItemIndex(int index) {
    if (QAbstractButton* b = buttons_.button(index)) {
        b->setChecked(true);
        return;
    }
    // No such choice: none checked.
    buttons_.setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, hence the switch around this loop.
    for (QAbstractButton* b : buttons_.buttons())
        b->setChecked(false);
    buttons_.setExclusive(true);
}

}  // namespace plenvo
