/*
 * Adds to the shared drop-down input what is special to identifiers: digit-only boxes, the
 * hand-over of a chosen row and a quick prefix search. Identifiers are compared as text
 * right-aligned in eight characters, so typed digits are padded with blanks before an index seek.
 * Choosing a row first stores the identifier and fills the box, then closes the list; the
 * validation, where it runs, comes after that and so sees the new values. Seeks move the record
 * pointer of the stock table, and a failed one puts it back where it was.
 */
#include "runner/forms/ident_inputs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <algorithm>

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

// The lower bound of 0 keeps an empty box acceptable. The parent owns the validator.
QValidator* digits(int count, QObject* parent) {
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(count)), parent);
}

// The stock entry of a typed identifier becomes current; the record stays when there is none.
void seekIdentifier(xbase::WorkArea* stock, const std::string& typed) {
    if (!stock || trim(typed).empty()) return;
    std::string key = trim(typed);
    // "4711" becomes four blanks and "4711"; text of eight or more characters is left as it is,
    // which also keeps the subtraction from wrapping around.
    if (key.size() < 8) key.insert(0, 8 - key.size(), ' ');
    const std::uint32_t before = stock->recno();
    // The old position is restored only when it was a real record; 0 or a number past the last
    // record can't be gone to.
    if (!stock->indexes().seek(xbase::Value::character(key), true, false, "identnr") &&
        before > 0 && before <= stock->recCount()) {
        stock->goTo(before);
    }
}

std::string rightAligned(const std::string& digits) {
    // The size is tested before the subtraction because both are unsigned: 8 - 9 would wrap to a
    // huge count.
    return std::string(digits.size() < 8 ? 8 - digits.size() : 0, ' ') + digits;
}

// The first stock entry in identifier order whose identifier begins with the digits, by at
// most eight seeks instead of a walk through the table: right-aligned identifiers with more
// leading blanks sort first, so for each length from the prefix's own up to 8 the smallest
// identifier of that length that begins with the prefix is sought. Nothing when none does.
std::optional<std::uint32_t> firstWithPrefix(xbase::WorkArea& stock, const std::string& prefix) {
    // For the prefix "12" the first round looks for "12" itself, the next for 120 to 129, then
    // 1200 to 1299, up to 12000000 to 12999999. A prefix longer than eight digits gets no round at
    // all.
    for (std::size_t length = prefix.size(); length <= 8; ++length) {
        const std::string low = rightAligned(prefix + std::string(length - prefix.size(), '0'));
        const std::string high = rightAligned(prefix + std::string(length - prefix.size(), '9'));
        stock.indexes().seek(xbase::Value::character(low), true, true, {});
        if (stock.eof()) continue;
        const std::string key = stock.value("identnr").text();
        // The seek may land on a later key outside the range: for "12" with only 57 and 125
        // stored, the first round lands on 57 and is refused, the second finds 125. On success the
        // area stays on the returned record; on failure it is left wherever the last seek ended,
        // so the caller must restore it.
        if (key >= low && key <= high) return stock.recno();
    }
    return std::nullopt;
}

bool onlyDigits(const QString& text) {
    // The limit of eight matches firstWithPrefix, which can't search for longer text.
    return !text.isEmpty() && text.size() <= 8 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

// The first column shows a zero-padded expression, but choose reads the field itself, so the zeros
// are for display only.
cIdInpBox::cIdInpBox(FormContext& context, QWidget* parent)
    : DropDownInput(context, parent,
                    {"prolag",
                     "identnr",
                     70,
                     8,
                     {{QStringLiteral(" IdentNr"), "PADL(ALLTRIM(identnr), 8, '0')"},
                      {QStringLiteral(" ArtikelNr"), "artikelnr"},
                      {QStringLiteral(" Eingang"), "eingang"}},
                     {75, 145, 70}}) {
    setObjectName(QStringLiteral("cIdInpBox"));
    textBox()->setValidator(digits(8, this));
    listButton()->setFixedWidth(14);
}

bool cIdInpBox::boxKey(QKeyEvent* event) {
    return DropDownInput::boxKey(event);
}

bool cIdInpBox::listKey(QKeyEvent* event) {
    if (isEnter(*event)) {
        choose();
        return true;
    }
    return DropDownInput::listKey(event);
}

void cIdInpBox::listClicked(const QModelIndex&) {
    choose();
}

// Number and record are set before the validation runs so that it can use them. The focus returns
// last, whatever the validation answered; without a table the record is 0.
void cIdInpBox::choose() {
    identnr = currentField("identnr");
    idsel = table() ? table()->recno() : 0;
    textBox()->setText(toQt(identnr));
    closeList();
    runValid();
    textBox()->setFocus();
}

void cIdInpBox::focusLeft() {
    DropDownInput::focusLeft();
    // An empty box is valid and lets Tab reach the list button.
    listButton()->setFocusPolicy(textBox()->text().trimmed().isEmpty() ? Qt::TabFocus
                                                                       : Qt::NoFocus);
}

IdInpGrid::IdInpGrid(FormContext& context, QWidget* parent)
    : DropDownInput(context, parent,
                    {"prolag",
                     "identnr",
                     80,
                     9,
                     {{QStringLiteral(" IdentNr"), "identnr"},
                      {QStringLiteral(" ArtikelNr"), "artikelnr"},
                      {QStringLiteral(" Eingang"), "eingang"}},
                     {70, 100, 66}}),
      ean_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("IdInpGrid"));
    textBox()->setValidator(digits(9, this));
    ean_->setObjectName(QStringLiteral("txtEan"));
    ean_->setValidator(digits(13, this));
    // The EAN box lies exactly over the text box and is hidden until "$" is typed. It is this
    // class's own child, so its keys need a filter installed here.
    ean_->setGeometry(textBox()->geometry());
    ean_->hide();
    ean_->installEventFilter(this);
}

void IdInpGrid::Enable() {
    for (QWidget* w : {static_cast<QWidget*>(textBox()), static_cast<QWidget*>(listButton())}) {
        w->setEnabled(true);
    }
    textBox()->setFocusPolicy(Qt::StrongFocus);
}

void IdInpGrid::Disable() {
    closeList();
    for (QWidget* w : {static_cast<QWidget*>(textBox()), static_cast<QWidget*>(listButton())}) {
        w->setEnabled(false);
        w->setFocusPolicy(Qt::NoFocus);
    }
}

void IdInpGrid::toggleList() {
    // The list has to exist before its table can be asked for. The seek is made only on the way to
    // opening, so closing doesn't move the record.
    ensureList();
    if (!popupopen()) seekIdentifier(table(), fromQt(textBox()->text()));
    DropDownInput::toggleList();
}

bool IdInpGrid::boxKey(QKeyEvent* event) {
    // The digit validator would refuse "$", so the sign is free to serve as a switch, but only in
    // an empty box.
    if (event->text() == QLatin1String("$") && textBox()->text().isEmpty()) {
        ean_->clear();
        // The geometry is copied again because the text box may have been moved or resized since
        // construction.
        ean_->setGeometry(textBox()->geometry());
        ean_->show();
        ean_->raise();
        ean_->setFocus();
        return true;
    }
    if (isEnter(*event)) {
        const std::string typed = trim(fromQt(textBox()->text()));
        // An empty box keeps the earlier identifier, and the validation runs all the same.
        if (!typed.empty()) identnr = typed;
        validretval = runValid();
        // The result is copied before validretval returns to true, so a refusal holds the focus
        // for this Enter only and doesn't linger in the member.
        const bool accepted = validretval;
        validretval = true;
        if (accepted) focusNextChild();
        return true;
    }
    return DropDownInput::boxKey(event);
}

bool IdInpGrid::listKey(QKeyEvent* event) {
    if (isEnter(*event)) {
        take();
        return true;
    }
    if (isSearchKey(event->text()) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        search(search_.key(event->text().at(0), context().clock()));
        return true;
    }
    return DropDownInput::listKey(event);
}

void IdInpGrid::search(const QString& text) {
    xbase::WorkArea* stock = table();
    const bool byIndex =
        stock && onlyDigits(text) && upper(stock->indexes().orderName()) == "IDENTNR";
    if (!byIndex) {
        moveToPrefix(text);
        return;
    }
    const std::uint32_t before = stock->recno();
    // The record pointer already stands on the match, so the grid only has to follow it.
    if (firstWithPrefix(*stock, fromQt(text))) {
        list()->showCurrentRecord();
    } else if (before > 0 && before <= stock->recCount()) {
        stock->goTo(before);  // none begins with it: the grid stays on its row
    }
}

void IdInpGrid::listClicked(const QModelIndex&) {
    if (!singleclick) return;
    take();
    runValid();
}

void IdInpGrid::listDoubleClicked(const QModelIndex&) {
    take();
    runValid();
}

// Doesn't validate by itself: Enter in the grid ends here, while both click handlers run the
// validation afterwards.
void IdInpGrid::take() {
    identnr = currentField("identnr");
    textBox()->setText(toQt(identnr));
    closeList();
    textBox()->setFocus();
}

bool IdInpGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ean_) {
        if (event->type() == QEvent::KeyPress && isEnter(*static_cast<QKeyEvent*>(event))) {
            eancode = trim(fromQt(ean_->text()));
            runValid();
            // The EAN box stays open after Enter and is hidden only when it loses the focus.
            return true;
        }
        // The event goes on to the base class, so the usual handling of a lost focus still takes
        // place.
        if (event->type() == QEvent::FocusOut) ean_->hide();
    }
    return DropDownInput::eventFilter(watched, event);
}

}  // namespace portiva
