/*
 * Shows the records of a work area in a table view and keeps the view's current row and the area's
 * record pointer in step in both directions. `setRecordSource` builds the model, and
 * `showCurrentRecord` then carries the pointer into the view; `currentChanged` carries a move in
 * the view back to the area, unless `following_` says that the move came from there. The current
 * column takes the same path, and `moveBoxFocus` derives from it and the grid's focus which search
 * box is active. Table errors caught here end in `reportError`, not in Qt's event loop.
 */
#include "runner/forms/basegrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "runner/forms/form_context.h"
#include "runner/forms/ingrid.h"
#include "runner/ui/qt_text.h"
#include "xbase/session/session.h"

namespace portiva {

basegrid::basegrid(FormContext& context, QWidget* parent, int columns, int headerHeight,
                   bool bothLines)
    : QTableView(parent), context_(context), fixed_(columns) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed from the font at construction: a font 16 pixels high gives rows of 20.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    setGridStyle(bothLines ? Qt::SolidLine : Qt::DotLine);
    setHeaderHeight(headerHeight);
}

// Members are destroyed before the `QTableView` base, so the view must let go of the model while
// `model_` still holds it.
basegrid::~basegrid() {
    setModel(nullptr);
}

const std::string& basegrid::recordSource() const {
    static const std::string kNone;
    return model_ ? model_->alias() : kNone;
}

// The new model is complete before the view is touched, so an error while building it leaves the
// previous rows and `model_` in place.
bool basegrid::setRecordSource(const std::string& alias, std::vector<GridColumn> columns) {
    xbase::Session* session = context_.session();
    try {
        if (!session) throw xbase::Error(xbase::err::kNoTable, "Keine Tabelle geöffnet: " + alias);
        xbase::WorkArea* area = session->area(alias);
        if (!area) throw xbase::Error(xbase::err::kAliasNotFound, "Alias nicht gefunden: " + alias);
        if (columns.empty()) {
            for (const xbase::Field* f : area->structure().userFields()) {
                columns.push_back({toQt(" " + f->name), f->name});
            }
        }
        // The count is only an upper limit: a grid of 3 keeps the first three of five columns, but
        // two columns stay two.
        if (fixed_ > 0 && static_cast<int>(columns.size()) > fixed_) columns.resize(fixed_);
        auto model = std::make_unique<WorkAreaModel>(*session, alias, std::move(columns));
        // The sink captures this grid, which is sound because the grid owns the model.
        model->setErrorSink([this](const xbase::Error& e) { reportError(e, "Refresh"); });
        QItemSelectionModel* oldSelection = selectionModel();
        setModel(model.get());
        delete oldSelection;  // a view leaves the selection model of the model it drops
        // Destroys the previous model, so it must come after `setModel` has pointed the view at
        // the new one.
        model_ = std::move(model);
    } catch (const xbase::Error& e) {
        reportError(e, "RecordSource");
        return false;
    }
    showCurrentRecord();
    return true;
}

// Pairs sources and headings by position. With the sources "identnr;artikelnr" and the single
// heading " IdentNr", the second column falls back to its source with a leading space, "
// artikelnr".
std::vector<GridColumn> basegrid::propertyColumns() const {
    std::vector<GridColumn> columns;
    const QStringList sources = columnSources_.split(';', Qt::SkipEmptyParts);
    const QStringList headers = columnHeaders_.split(';');
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QString source = sources[i].trimmed();
        columns.push_back(
            {i < headers.size() ? headers[i] : QStringLiteral(" ") + source, fromQt(source)});
    }
    if (fixed_ > 0 && static_cast<int>(columns.size()) > fixed_) columns.resize(fixed_);
    return columns;
}

// Uses the same `propertyColumns` as the binding in `showEvent`, so the check and the later
// binding see the same columns. Without an alias or a session there is nothing to check.
std::optional<xbase::Error> basegrid::bindingError() const {
    if (sourceAlias_.isEmpty() || !context_.session()) return std::nullopt;
    return WorkAreaModel::sourceError(*context_.session(), fromQt(sourceAlias_), propertyColumns());
}

void basegrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    // Without a runner (Qt Designer) the grid shows no data.
    if (model_ || sourceAlias_.isEmpty() || !context_.session()) return;
    // Runs until a model exists: after a failed binding the next show tries again, after a
    // successful one later shows return above.
    setRecordSource(fromQt(sourceAlias_), propertyColumns());
    // The search boxes of the form file that name a column of the form's `datagrid`.
    if (objectName() != QLatin1String("datagrid") || !parentWidget()) return;
    for (ingrid* box : parentWidget()->findChildren<ingrid*>(Qt::FindDirectChildrenOnly)) {
        // A box that code has already attached keeps its grid.
        if (!box->grid() && box->gridColumn() > 0) box->attach(this, box->gridColumn());
    }
}

// The number is stored even when it is out of range; `showCurrentRecord` clamps it when it next
// selects a cell.
void basegrid::setCurcolumn(int column) {
    curcolumn_ = column;
    // Without a current row (end of file) the column only takes effect with the next row.
    if (!model_ || column < 1 || column > model_->columnCount() || !currentIndex().isValid())
        return;
    // Columns count from 1, model indexes from 0: column 3 is index 2. The row stays the same, so
    // `currentChanged` does not move the record pointer.
    setCurrentIndex(model_->index(currentIndex().row(), column - 1));
}

int basegrid::headerHeight() const {
    return horizontalHeader()->minimumHeight();
}

// Equal minimum and maximum pin the height, which is why `headerHeight` can read it from the
// minimum.
void basegrid::setHeaderHeight(int height) {
    horizontalHeader()->setMinimumHeight(height);
    horizontalHeader()->setMaximumHeight(height);
}

void basegrid::showCurrentRecord() {
    if (!model_) return;
    const int row = model_->currentRow();
    if (row < 0) return;
    // While this is set, `currentChanged` updates the column and the boxes but does not send the
    // area to a record it already stands on.
    following_ = true;
    // With five columns, 7 becomes index 4 and 0 becomes index 0. The inner maximum keeps the
    // clamp's upper bound from falling below 1 when the model has no columns.
    const int column = std::clamp(curcolumn_, 1, std::max(1, model_->columnCount())) - 1;
    setCurrentIndex(model_->index(row, column));
    scrollTo(currentIndex());
    following_ = false;
}

void basegrid::reloadRows() {
    if (!model_) return;
    model_->reload();
    showCurrentRecord();
}

bool basegrid::refreshRows() {
    if (!model_) return false;
    const bool ok = model_->refresh();
    if (ok) showCurrentRecord();
    return ok;
}

void basegrid::setColumnBox(int column, ingrid* box) {
    boxes_[column] = box;
    // The column may already be current in a focused grid; its new box then learns of the focus at
    // once.
    moveBoxFocus();
}

// The map holds guarded pointers, so a box deleted in the meantime reads as nullptr, just like a
// column without one.
ingrid* basegrid::columnBox(int column) const {
    const auto it = boxes_.find(column);
    return it == boxes_.end() ? nullptr : it->second.data();
}

// Compares the box that should be active with the one last told, so repeated calls notify nobody
// twice. Going from column 2 to 3, the box of 2 hears `lostFocus` before the box of 3 hears
// `gotFocus`.
void basegrid::moveBoxFocus() {
    ingrid* now = hasFocus() ? columnBox(curcolumn_) : nullptr;
    if (now == focusedBox_) return;
    QPointer<ingrid> before = focusedBox_;
    // Set before the boxes are called, so that a nested call from one of them compares against the
    // new state.
    focusedBox_ = now;
    if (before) before->lostFocus();
    if (now) now->gotFocus();
}

void basegrid::keyPressEvent(QKeyEvent* event) {
    ingrid* box = columnBox(curcolumn_);
    // A key the box accepts stops here; otherwise the table would also act on it, for example by
    // moving the current cell.
    if (box && box->handleKey(event->key(), event->modifiers(), event->text())) return;
    QTableView::keyPressEvent(event);
}

void basegrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (ingrid* box = at.isValid() ? columnBox(at.column() + 1) : nullptr) {
        box->doubleClicked();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void basegrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    moveBoxFocus();
}

void basegrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    moveBoxFocus();
}

void basegrid::columnenter(int column) {
    emit columnEntered(column);
}

// Column and box focus follow each valid change, but the record pointer moves only when the row
// changes and the change did not come from `showCurrentRecord`.
void basegrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!current.isValid()) return;
    curcolumn_ = current.column() + 1;
    moveBoxFocus();
    if (following_ || !model_ || current.row() == previous.row()) return;
    const std::uint32_t recno = model_->recordAt(current.row());
    // Record numbers start at 1; 0 means the row has no record, and the pointer stays where it is.
    if (recno == 0) return;
    try {
        model_->area().goTo(recno);
    } catch (const xbase::Error& e) {
        // Qt calls this method, and an exception must not travel through Qt's event handling.
        reportError(e, "AfterRowColChange");
    }
}

// Names the source as object name and method, for example "datagrid.RecordSource".
void basegrid::reportError(const xbase::Error& error, const char* method) const {
    context_.reportError(error, fromQt(objectName()) + "." + method);
}

}  // namespace portiva
