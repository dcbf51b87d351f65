/*
 * Fills a two-column item model with text pairs and shows it in a table view as the drop-down list
 * of a combo box. Column 0 is what the closed box displays; `codeColumn_` says which column `code`
 * and `rowOfCode` read. On this base, the filter box copies its text into a bound string on
 * choosing a row and on losing focus, while the other two leave fetching the value to the caller.
 * Rows go in before a code is set, because `setRows` ends with nothing selected.
 */
#include "runner/forms/code_boxes.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include "runner/forms/form_context.h"
#include "runner/ui/qt_text.h"
#include "runner/util/byte_text.h"

namespace portiva {

namespace {

// `resize` does both jobs: "AB" at length 3 becomes "AB ", and a longer text loses its tail.
std::string fitted(std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
}

// The lower bound of 0 in the pattern lets an empty or half-typed code pass, so the user can clear
// the box and type character by character.
QRegularExpressionValidator* codeValidator(int length, QObject* parent) {
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,%1}").arg(length)), parent);
}

// Upper-cases what is typed, keeping the cursor.
void upperCaseTyping(QLineEdit* edit) {
    // `textEdited` fires for user edits but not for `setText`, so the correction below does not
    // call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upperText = text.toUpper();
        if (upperText == text) return;
        // Read before `setText`, which moves the cursor to the end; without it, typing in the
        // middle of a code would jump.
        const int cursor = edit->cursorPosition();
        edit->setText(upperText);
        edit->setCursorPosition(cursor);
    });
}

}  // namespace

bool isInertFunctionKey(const QKeyEvent& event) {
    // The keypad flag is ignored; with Shift, Ctrl or Alt the key is not inert and goes its normal
    // way.
    if (event.modifiers() & ~Qt::KeypadModifier) return false;
    switch (event.key()) {
        case Qt::Key_F2:
        case Qt::Key_F3:
        case Qt::Key_F5:
        case Qt::Key_F6:
        case Qt::Key_F7:
        case Qt::Key_F8:
        case Qt::Key_F9:
        case Qt::Key_F11:
        case Qt::Key_F12:
            return true;
        default:
            return false;
    }
}

CodeListBox::CodeListBox(FormContext& context, QWidget* parent, int firstWidth, int secondWidth,
                         int codeColumn)
    : QComboBox(parent),
      context_(context),
      firstWidth_(firstWidth),
      secondWidth_(secondWidth),
      codeColumn_(codeColumn) {
    auto* model = new QStandardItemModel(0, 2, this);
    setModel(model);
    auto* view = new QTableView(this);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    setView(view);
    setModelColumn(0);
}

void CodeListBox::setRows(const std::vector<ArrayDat::Row>& rows) {
    auto* model = static_cast<QStandardItemModel*>(this->model());
    model->removeRows(0, model->rowCount());
    for (const ArrayDat::Row& row : rows) {
        model->appendRow({new QStandardItem(toQt(row.first)), new QStandardItem(toQt(row.second))});
    }
    // A combo box selects the first row by itself when an empty model is filled. This undoes that,
    // and in an editable box it clears the text too.
    setCurrentIndex(-1);
}

void CodeListBox::setRows(const ArrayDat& array, bool byDescription) {
    setRows(byDescription ? array.bezarr : array.codarr);
}

std::string CodeListBox::code() const {
    const int row = currentIndex();
    // Typed text wins as soon as it differs from what the current row shows, so a stale selection
    // cannot hide a new entry.
    if (isEditable() && (row < 0 || lineEdit()->text() != itemText(row))) {
        return fromQt(lineEdit()->text());
    }
    if (row < 0) return {};
    return fromQt(model()->index(row, codeColumn_).data().toString());
}

int CodeListBox::rowOfCode(const std::string& code) const {
    // Both sides are trimmed and upper-cased, so "abc" finds "ABC"; with duplicate codes the first
    // row is returned.
    const std::string wanted = upper(trim(code));
    for (int row = 0; row < count(); ++row) {
        const std::string c = fromQt(model()->index(row, codeColumn_).data().toString());
        if (upper(trim(c)) == wanted) return row;
    }
    return -1;
}

void CodeListBox::setCode(const std::string& code) {
    const int row = rowOfCode(code);
    // The index is set first: -1 empties the edit field, so an unlisted code has to be written
    // after it. A box that is not editable just ends with no selection.
    setCurrentIndex(row);
    if (isEditable() && row < 0) lineEdit()->setText(toQt(trim(code)));
}

void CodeListBox::showPopup() {
    auto* table = static_cast<QTableView*>(view());
    // The widths have to stand before the base class lays out the list. With 40 and 160 the table
    // is at least 220 pixels wide.
    table->setColumnWidth(0, firstWidth_);
    table->setColumnWidth(1, secondWidth_);
    table->setMinimumWidth(firstWidth_ + secondWidth_ + 20);
    QComboBox::showPopup();
}

cwFilterBox::cwFilterBox(FormContext& context, QWidget* parent, int length)
    : CodeListBox(context, parent, 40, 160, 0), length_(length) {
    setObjectName(QStringLiteral("cwFilterBox"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setMaxLength(length);
    lineEdit()->setValidator(codeValidator(length, this));
    upperCaseTyping(lineEdit());
    lineEdit()->installEventFilter(this);
    // `activated` reports a choice by the user, not a `setCurrentIndex` from code, so `bind` and
    // `setCode` do not write back.
    connect(this, &QComboBox::activated, this, [this] { writeBack(); });
}

void cwFilterBox::bind(std::string* input) {
    // The pointer is kept, so the string must outlive the box or be released with `bind(nullptr)`.
    input_ = input;
    if (input_) setCode(*input_);
}

bool cwFilterBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isInertFunctionKey(*static_cast<QKeyEvent*>(event))) {
        return true;
    }
    if (event->type() == QEvent::FocusIn && watched == lineEdit()) {
        // Deferred to the next turn of the event loop, because the edit field handles this event
        // after the filter and would then change the selection.
        QTimer::singleShot(0, lineEdit(), &QLineEdit::selectAll);
    }
    return CodeListBox::eventFilter(watched, event);
}

void cwFilterBox::focusInEvent(QFocusEvent* event) {
    CodeListBox::focusInEvent(event);
    QTimer::singleShot(0, lineEdit(), &QLineEdit::selectAll);
}

void cwFilterBox::focusOutEvent(QFocusEvent* event) {
    CodeListBox::focusOutEvent(event);
    writeBack();
}

void cwFilterBox::writeBack() {
    if (!input_) return;
    const std::string typed = fromQt(lineEdit()->text());
    // An unlisted "AB" is stored as "AB " at length 3, and an emptied box with no blank code in
    // its list stores three blanks.
    const int row = rowOfCode(typed);
    const std::string listed =
        row < 0 ? std::string() : fromQt(model()->index(row, 0).data().toString());
    *input_ = fitted(row < 0 ? typed : listed, length_);
}

codecombo::codecombo(FormContext& context, QWidget* parent)
    : CodeListBox(context, parent, 40, 250, 0) {
    setObjectName(QStringLiteral("codecombo"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setMaxLength(3);
    upperCaseTyping(lineEdit());
    lineEdit()->installEventFilter(this);
}

bool codecombo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isInertFunctionKey(*static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return CodeListBox::eventFilter(watched, event);
}

// The code sits in column 1 here, so an array has to be loaded with `byDescription` set.
bezcombo::bezcombo(FormContext& context, QWidget* parent)
    : CodeListBox(context, parent, 250, 40, 1) {
    setObjectName(QStringLiteral("bezcombo"));
    setFocusPolicy(Qt::ClickFocus);
    setMaxVisibleItems(12);
}

void bezcombo::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_F4:
            showPopup();
            return;
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            CodeListBox::keyPressEvent(event);
            return;
        default:
            // Accepting the key also keeps it from travelling on to the parent widget.
            event->accept();  // the list is closed: typing does nothing
    }
}

}  // namespace portiva
