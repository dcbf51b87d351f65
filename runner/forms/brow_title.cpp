/*
 * Lays clickable labels over a grid's header and turns a click into a new index order. `setGrid`
 * creates the heads from the grid's current layout; a head's `click` selects its column and hands
 * over to `sortBy`, which moves the highlight, changes the order of the work area and has the grid
 * read its rows again. `curhead` links these steps: it names the highlighted column and stops a
 * second click on it from sorting again.
 */
#include "runner/forms/brow_title.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "runner/forms/basegrid.h"
#include "runner/forms/form_context.h"
#include "runner/forms/ingrid.h"
#include "runner/ui/qt_text.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"

namespace portiva {

cBrwHead::cBrwHead(FormContext&, QWidget* parent) : QLabel(parent) {
    // The grid's own header text and colour have to show through, as the head draws no text of its
    // own.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
}

void cBrwHead::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) click();
}

void cBrwHead::click() {
    auto* title = qobject_cast<BrowTitle*>(parentWidget());
    if (pos == 0 || !title || !title->grid()) return;
    basegrid* grid = title->grid();
    const QModelIndex current = grid->currentIndex();
    // Happens before the sort checks, so a click on an unsortable or already sorted column still
    // moves the current cell.
    if (current.isValid()) grid->setCurrentIndex(grid->model()->index(current.row(), pos - 1));
    if (sort.empty() || pos == title->curhead) return;
    title->sortBy(*this);
}

BrowTitle::BrowTitle(FormContext& context, QWidget* parent) : QWidget(parent), context_(context) {}

QString BrowTitle::sorts() const {
    return sorts_.join(';');
}

// Works before and after the heads exist: present heads are updated here, later ones take their
// tag from `sorts_` in `setGrid`. Heads beyond the end of the list lose their tag.
void BrowTitle::setSorts(const QString& tags) {
    sorts_ = tags.split(';');
    for (std::size_t i = 0; i < heads_.size(); ++i) {
        heads_[i]->sort = i < static_cast<std::size_t>(sorts_.size())
                              ? fromQt(sorts_[static_cast<qsizetype>(i)].trimmed())
                              : std::string();
    }
}

void BrowTitle::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A grid set by code is kept, and showing the title again does not rebuild the heads.
    if (grid_ || !parentWidget()) return;
    if (auto* grid = parentWidget()->findChild<basegrid*>(QStringLiteral("datagrid")))
        setGrid(grid);
}

cBrwHead* BrowTitle::head(int pos) const {
    return pos >= 1 && pos <= headCount() ? heads_[static_cast<std::size_t>(pos - 1)] : nullptr;
}

// Deletes the old heads and builds new ones, so pointers obtained from `head` do not outlive a
// call. Without a grid or a model the title is left with no heads.
void BrowTitle::setGrid(basegrid* grid) {
    grid_ = grid;
    for (cBrwHead* h : heads_)
        delete h;
    heads_.clear();
    if (!grid || !grid->model()) return;
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsMovable(false);
    const int gridColumns = grid->model()->columnCount();
    // A `columncount` of 0, or one above the grid's columns, means all of them.
    const int count = columncount >= 1 && columncount <= gridColumns ? columncount : gridColumns;
    // Over the header sections as the grid lays them out, inside its frame.
    const int left = grid->frameWidth();
    setGeometry(grid->x() + left, grid->y() + left, grid->width() - 2 * left, header->height());
    const int line = grid->showGrid() ? 1 : 0;
    const int limit = grid->width() - 29;
    for (int i = 0; i < count; ++i) {
        auto* h = new cBrwHead(context_, this);
        h->pos = i + 1;
        if (i < sorts_.size()) h->sort = fromQt(sorts_[i].trimmed());
        const int x = header->sectionViewportPosition(i);
        // In a grid 400 wide the limit is 371: a column of 100 at x 300 with a line of 1 gets
        // min(99, 71) = 71. A column starting past the limit gives a negative width, which becomes
        // 0 below.
        const int width = std::min(header->sectionSize(i) - line, limit - x);
        h->setGeometry(x, 0, std::max(0, width), header->height());
        h->show();
        heads_.push_back(h);
    }
    // Marks a column that was preset, or that was sorted before the heads were rebuilt.
    if (curhead >= 1) markHeader(curhead, true);
    raise();
}

// Colour and font go through the model's header data, since the heads are transparent. A position
// below 1 is ignored, so `sortBy` can unmark `curhead` while it is still 0.
void BrowTitle::markHeader(int pos, bool selected) {
    QAbstractItemModel* model = grid_ ? grid_->model() : nullptr;
    if (!model || pos < 1) return;
    const QVariant colour = selected ? QVariant(selcolor) : QVariant(palette().window().color());
    model->setHeaderData(pos - 1, Qt::Horizontal, colour, Qt::BackgroundRole);
    QFont font = grid_->horizontalHeader()->font();
    font.setBold(selected && setbold);
    model->setHeaderData(pos - 1, Qt::Horizontal, font, Qt::FontRole);
    if (ingrid* box = grid_->columnBox(pos)) {
        box->lingridactive = selected;
        // The search box gets its keys from the grid's `keyPressEvent`, so the grid needs the
        // keyboard focus.
        if (selected) grid_->setFocus();
    }
}

void BrowTitle::sortBy(cBrwHead& h) {
    WorkAreaModel* model = grid_->tableModel();
    if (!model) return;
    try {
        xbase::Session& session = *context_.session();
        xbase::WorkArea* area = curdbf.empty() ? &model->area() : session.area(curdbf);
        if (!area)
            throw xbase::Error(xbase::err::kAliasNotFound, "Alias nicht gefunden: " + curdbf);
        markHeader(curhead, false);
        markHeader(h.pos, true);
        curhead = h.pos;
        // Must be read before `goTop` or `goBottom` moves the record pointer.
        noldrecno = area->recno();
        area->indexes().setOrder(h.sort);
        cursort = h.sort;
        if (h.gotobottom) {
            area->goBottom();
        } else {
            area->goTop();
        }
    } catch (const xbase::Error& e) {
        context_.reportError(e, fromQt(objectName()) + ".Click");
        return;
    }
    // Comes last because the grid selects the record the area stands on, which is now the first or
    // last in the new order.
    grid_->reloadRows();
}

void BrowTitle::Set_Column(int n) {
    // A number outside the heads gives nullptr and does nothing.
    if (cBrwHead* h = head(n)) h->click();
}

void BrowTitle::GridRefresh() {
    if (parentWidget()) parentWidget()->update();
    if (grid_) grid_->viewport()->update();
}

// A plain horizontal line of width 1 fills the fixed height of 1 exactly.
cHeadLin::cHeadLin(FormContext&, QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setFixedHeight(1);
}

}  // namespace portiva
