/*
 * Lets the user type an article number or pick it from a list, and keeps number, supplier and
 * product group in step with the table's current record. Typed text goes through `checkNumber`, on
 * Enter and on loss of focus; a picked row goes through `takeRow`, which copies the fields without
 * a search. The two controls differ in table, column widths and list handling, and the grid also
 * switches the bell flag in the shared form context.
 */
#include "runner/forms/article_inputs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include "runner/core/runner_context.h"
#include "runner/forms/basegrid.h"
#include "runner/forms/form_context.h"
#include "runner/ui/qt_text.h"
#include "runner/util/byte_text.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"

namespace portiva {

namespace {

bool isEnter(const QKeyEvent& e) {
    return e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter;
}

// Fills up with blanks but never shortens: "4711" gains 14 at length 18, while a longer text stays
// whole.
std::string padded(std::string text, std::size_t length) {
    text.resize(std::max(text.size(), length), ' ');
    return text;
}

}  // namespace

// The column order matters to `ArtInpGrid::listClicked`, which takes a row only from columns 0 to
// 2. `widths` holds one entry per column.
DropDownInput::Shape ArticleInput::articleList(const char* table, std::vector<int> widths) {
    return {table,
            "ARTIKELNR",
            150,
            18,
            {{QStringLiteral(" ArtikelNr"), "artikelnr"},
             {QStringLiteral(" Lie"), "lieferant"},
             {QStringLiteral(" War"), "warengr"},
             {QStringLiteral(" Bezeichnung"), "bezeichng"}},
            std::move(widths)};
}

ArticleInput::ArticleInput(FormContext& context, QWidget* parent, Shape shape)
    : DropDownInput(context, parent, std::move(shape)) {}

bool ArticleInput::checkNumber() {
    const std::string number = trim(fromQt(textBox()->text()));
    if (number.empty()) return true;
    xbase::WorkArea* area = table();
    if (!area) {
        openList();  // opens the table (an error goes to the handler)
        closeList();
        area = table();
    }
    if (!area) return false;
    // Accepting the current record first keeps a picked row: the same number may exist for another
    // supplier or group, and a search by number alone could land there.
    const bool current = !area->eof() && trim(area->value("artikelnr").text()) == number &&
                         trim(area->value("lieferant").text()) == trim(lieferant) &&
                         trim(area->value("warengr").text()) == trim(warengr);
    if (current) {
        artikelnr = number;
        return true;
    }
    // The search moves the record pointer, so a failed one has to put it back. The range check
    // below skips this when the pointer was not on an existing record, as at end of file.
    const std::uint32_t before = area->recno();
    if (area->indexes().seek(xbase::Value::character(padded(number, 18)), true, false,
                             "ARTIKELNR")) {
        artikelnr = number;
        lieferant = area->value("lieferant").text();
        warengr = area->value("warengr").text();
        return true;
    }
    if (before > 0 && before <= area->recCount()) area->goTo(before);
    if (context().runner) {
        context().runner->ui().statusMessage("Artikelnummer " + number + " nicht gefunden", 0);
    }
    return false;
}

// The values are set before `runValid`, so the validation sees the new article. Without a table,
// supplier and group become empty and `artsel` becomes 0.
void ArticleInput::takeRow() {
    artikelnr = currentField("artikelnr");
    lieferant = table() ? table()->value("lieferant").text() : std::string();
    warengr = table() ? table()->value("warengr").text() : std::string();
    artsel = table() ? table()->recno() : 0;
    textBox()->setText(toQt(artikelnr));
    closeList();
    runValid();
    textBox()->setFocus();
}

bool ArticleInput::boxKey(QKeyEvent* event) {
    if (isEnter(*event)) {
        if (checkNumber()) {
            runValid();
            focusNextChild();
        }
        // Enter is used up even when the number is refused; the focus then stays in the box.
        return true;
    }
    return DropDownInput::boxKey(event);
}

void ArticleInput::focusLeft() {
    DropDownInput::focusLeft();
    // The focus is still changing here, so it is fetched back from the event loop afterwards. With
    // the text box as the timer's context, the call is dropped if the box is destroyed first.
    if (!checkNumber()) QTimer::singleShot(0, textBox(), [this] { textBox()->setFocus(); });
}

cArtInpBox::cArtInpBox(FormContext& context, QWidget* parent)
    : ArticleInput(context, parent, articleList("ARTIKEL", {150, 38, 38, 215})) {
    setObjectName(QStringLiteral("cArtInpBox"));
}

QString cArtInpBox::calias() const {
    return toQt(tableName());
}

void cArtInpBox::setCalias(const QString& alias) {
    setTableName(fromQt(alias.trimmed()));
}

bool cArtInpBox::listKey(QKeyEvent* event) {
    if (isEnter(*event)) {
        takeRow();
        return true;
    }
    return ArticleInput::listKey(event);
}

void cArtInpBox::listClicked(const QModelIndex&) {
    takeRow();
}

ArtInpGrid::ArtInpGrid(FormContext& context, QWidget* parent)
    : ArticleInput(context, parent, articleList("artikel", {120, 40, 40, 146})) {
    setObjectName(QStringLiteral("ArtInpGrid"));
    listButton()->setArrowType(Qt::NoArrow);
    listButton()->setText(QString(QChar(0x25BC)));  // a down-arrow glyph
    textBox()->installEventFilter(this);
}

bool ArtInpGrid::listKey(QKeyEvent* event) {
    if (isEnter(*event)) {
        takeRow();
        return true;
    }
    if (searchWith(*event, search_)) return true;
    return ArticleInput::listKey(event);
}

void ArtInpGrid::listClicked(const QModelIndex& index) {
    if (index.column() < 3) takeRow();
}

void ArtInpGrid::focusLeft() {
    // The bell is switched on again before the base class checks the number.
    context().bellOn = true;
    ArticleInput::focusLeft();
}

void ArtInpGrid::focusInEvent(QFocusEvent* event) {
    context().bellOn = false;
    ArticleInput::focusInEvent(event);
}

// A click straight into the text box gives the focus to the child and bypasses the control's own
// `focusInEvent`, so the bell is switched off here as well.
bool ArtInpGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == textBox() && event->type() == QEvent::FocusIn) context().bellOn = false;
    return ArticleInput::eventFilter(watched, event);
}

}  // namespace portiva
