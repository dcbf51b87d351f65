/*
 * Turns the keys typed in a grid column into an incremental search of the grid's work area.
 * handleKey collects characters into one search text; search then seeks it in an index or, when a
 * locate expression is set, walks the table, and the grid follows the record found. Before each
 * key is handled the current record is noted, so a miss goes back to it. The focus methods switch
 * the index order and can hold the column's caption, which the search text replaces in preview
 * mode. Nothing is searched until attach has linked a grid that has a table model.
 */
#include "runner/forms/ingrid.h"

#include <QKeyEvent>

#include "runner/forms/basegrid.h"
#include "runner/forms/control_errors.h"
#include "runner/forms/form_context.h"
#include "runner/ui/qt_text.h"
#include "runner/util/byte_text.h"
#include "xbase/expr/expr_format.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"

namespace portiva {

namespace {

bool searchCharacter(unsigned char c) {
    switch (c) {
        case ' ':
        case '-':
        case '/':
        case 196:  // Ä
        case 214:  // Ö
        case 220:  // Ü
        case 223:  // ß
        case 228:  // ä
        case 246:  // ö
        case 252:  // ü
            return true;
        default:
            // Takes digits, letters and the signs between and after them up to "~". The umlauts
            // are single byte codes, so the caller must pass text already converted to bytes.
            return c >= 48 && c <= 126;
    }
}

// Puts the record pointer on recno again, or at the end of file for 0.
void returnTo(xbase::WorkArea& area, std::uint32_t recno) {
    if (recno >= 1 && recno <= area.recCount()) {
        area.goTo(recno);
    } else {
        area.goBottom();
        // The step past the last record reaches the end of file. In an empty table goBottom is
        // there already and no step is made.
        if (!area.eof()) area.skip();
    }
}

}  // namespace

ingrid::ingrid(FormContext& context, QWidget* parent) : QLineEdit(parent), context_(context) {}

QString ingrid::orderTag() const {
    return toQt(cordertag);
}
void ingrid::setOrderTag(const QString& tag) {
    cordertag = fromQt(tag);
}
QString ingrid::seekTag() const {
    return toQt(cseektag);
}
void ingrid::setSeekTag(const QString& tag) {
    cseektag = fromQt(tag);
}
QString ingrid::locateExpression() const {
    return toQt(clocateexpression);
}
void ingrid::setLocateExpression(const QString& expression) {
    clocateexpression = fromQt(expression);
}

void ingrid::attach(basegrid* grid, int column) {
    grid_ = grid;
    column_ = column;
    if (!grid) return;
    grid->setColumnBox(column, this);
    hide();  // the column's cells are the box: the grid hands it their keys
}

void ingrid::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    // In a form file the box names its column; the grid is the form's `datagrid` (which also
    // takes the boxes that the file keeps hidden).
    if (grid_ || gridcolumn_ < 1 || !parentWidget()) return;
    if (auto* grid = parentWidget()->findChild<basegrid*>(QStringLiteral("datagrid"))) {
        attach(grid, gridcolumn_);
    }
}

void ingrid::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event->key(), event->modifiers(), event->text()))
        QLineEdit::keyPressEvent(event);
}

// True means the key is used up; false lets keyPressEvent give it to the line edit.
bool ingrid::handleKey(int key, Qt::KeyboardModifiers, const QString& text) {
    if (!lingridactive || !grid_ || !grid_->tableModel()) return false;
    const auto now = context_.clock();
    const bool intervalPassed = !lastKey_ || now - *lastKey_ > kInterval;
    // Every key that gets this far restarts the interval, also one that adds no character, so an
    // arrow key between two letters keeps the text alive.
    lastKey_ = now;
    try {
        const xbase::WorkArea& area = grid_->tableModel()->area();
        // 0 stands for the end of file, which returnTo understands. As this is renewed with each
        // key, a miss returns to the record before that key and not to the start of the whole
        // search.
        heldRecord_ = area.eof() ? 0 : area.recno();
    } catch (const xbase::Error& e) {
        context_.reportError(e, fromQt(objectName()) + ".KeyPress");
        return false;
    }
    const std::string typed = fromQt(text);
    if (typed.size() == 1 && searchCharacter(static_cast<unsigned char>(typed[0])) &&
        key != Qt::Key_Backspace && key != Qt::Key_Delete) {
        // After a pause the new character starts a fresh text: "A", "B" in quick succession search
        // "AB", but "B" after the interval searches "B" alone.
        if (intervalPassed) search_.clear();
        search_ += upperChar(typed[0]);
        search();
        return true;
    }
    switch (key) {
        case Qt::Key_Backspace:
            // With no text left, or after the interval, there is nothing to shorten, so the bell
            // rings and the record stays.
            if (search_.empty() || intervalPassed) {
                search_.clear();
                context_.ring();
            } else {
                search_.pop_back();
                search();
            }
            return true;
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Right:
        case Qt::Key_Left:
            // These keys are swallowed so that the line edit can't move its cursor or change its
            // own content.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            enterColumn();
            return true;
        default:
            // A key that isn't part of the search ends the preview and shows the held caption
            // again.
            if (lsearchpreview) restoreHeader();
            return false;
    }
}

void ingrid::search() {
    WorkAreaModel* model = grid_->tableModel();
    try {
        xbase::WorkArea& area = model->area();
        const bool found =
            clocateexpression.empty()
                ? area.indexes().seek(xbase::Value::character(search_), false, false, cseektag)
                : locate();
        // The flag covers the focus change that may follow a move to another record: lostFocus
        // then leaves the preview caption in place, and the next gotFocus clears the flag and does
        // nothing else.
        if (found && area.recno() != heldRecord_) seekMode_ = true;
        if (!found) returnTo(area, heldRecord_);
    } catch (const xbase::Error& e) {
        context_.reportError(e, fromQt(objectName()) + ".KeyPress");
    }
    // The preview is shown after a miss as well, so the user sees the text that wasn't found.
    if (lsearchpreview) showHeader(toQt(search_));
    grid_->showCurrentRecord();
}

// Reads from the top in the current order and stops on the first match, leaving the record pointer
// there; after a miss it is at the end of file and search has to move it back.
bool ingrid::locate() {
    xbase::WorkArea& area = grid_->tableModel()->area();
    xbase::Session& session = *context_.session();
    const xbase::Expression expr = xbase::Expression::parse(clocateexpression);
    // The expression is evaluated against the session, so the grid's area has to be the current
    // one during the walk.
    const AreaAsCurrent current(session, area.number());
    for (area.goTop(); !area.eof(); area.skip()) {
        const xbase::Value& v = expr.evaluate(session);
        const std::string text = v.type() == xbase::ValueType::Character
                                     ? v.text()
                                     : xbase::displayText(v, session.settings().eval);
        // The comparison respects case and the typed characters were upper-cased, so the
        // expression should yield upper-case text. Values of other types are compared in their
        // displayed form.
        if (text.starts_with(search_)) return true;
    }
    return false;
}

void ingrid::gotFocus() {
    if (!lingridactive || !grid_ || !grid_->tableModel()) return;
    if (seekMode_) {
        seekMode_ = false;
        return;
    }
    WorkAreaModel* model = grid_->tableModel();
    // The column counts from 1 and the header sections from 0: column 3 is section 2. The caption
    // must be held before the first search overwrites it.
    if (lsearchpreview) heldCaption_ = model->headerData(column_ - 1, Qt::Horizontal).toString();
    // A search by expression needs no index order, so the rows then keep the order they have.
    if (!clocateexpression.empty() || cordertag.empty()) return;
    try {
        xbase::WorkArea& area = model->area();
        // When the order is already set, the reload of the rows is spared.
        if (equalsNoCase(area.indexes().orderName(), cordertag)) return;
        area.indexes().setOrder(cordertag);
    } catch (const xbase::Error& e) {
        context_.reportError(e, fromQt(objectName()) + ".GotFocus");
        return;
    }
    // A new order changes the sequence of the rows, so the grid has to read them again.
    grid_->reloadRows();
}

void ingrid::lostFocus() {
    if (!lingridactive || seekMode_) return;
    if (lsearchpreview) restoreHeader();
}

void ingrid::doubleClicked() {
    if (grid_) enterColumn();
}

void ingrid::enterColumn() {
    // Guarded because the column handler may fail; the error is then reported under the box's
    // upper-cased name.
    runGuarded(&context_, ErrorRoute::Global, this, fromQt(objectName().toUpper()) + ".COLUMNENTER",
               [this] { grid_->columnenter(column_); });
}

void ingrid::showHeader(const QString& caption) {
    if (grid_ && grid_->tableModel())
        grid_->tableModel()->setHeaderData(column_ - 1, Qt::Horizontal, caption);
}

void ingrid::restoreHeader() {
    // An empty caption means that none has been held yet, and writing it would blank the header.
    if (!heldCaption_.isEmpty()) showHeader(heldCaption_);
}

}  // namespace portiva
