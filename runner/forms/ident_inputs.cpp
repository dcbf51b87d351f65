#include "runner/forms/ident_inputs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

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

QValidator* digits(int count, QObject* parent) {
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(count)), parent);
}

// The stock entry of a typed identifier becomes current; the record stays when there is none.
void seekIdentifier(xbase::WorkArea* stock, const std::string& typed) {
    if (!stock || trim(typed).empty()) return;
    std::string key = trim(typed);
    if (key.size() < 8) key.insert(0, 8 - key.size(), ' ');
    const std::uint32_t before = stock->recno();
    if (!stock->indexes().seek(xbase::Value::character(key), true, false, "identnr") &&
        before > 0 && before <= stock->recCount()) {
        stock->goTo(before);
    }
}

}  // namespace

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

void cIdInpBox::choose() {
    identnr = currentField("identnr");
    idsel = table() ? table()->recno() : 0;
    textBox()->setText(toQt(identnr));
    closeList();
    Valid();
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
    ensureList();
    if (!popupopen()) seekIdentifier(table(), fromQt(textBox()->text()));
    DropDownInput::toggleList();
}

bool IdInpGrid::boxKey(QKeyEvent* event) {
    if (event->text() == QLatin1String("$") && textBox()->text().isEmpty()) {
        ean_->clear();
        ean_->setGeometry(textBox()->geometry());
        ean_->show();
        ean_->raise();
        ean_->setFocus();
        return true;
    }
    if (isEnter(*event)) {
        const std::string typed = trim(fromQt(textBox()->text()));
        if (!typed.empty()) identnr = typed;
        validretval = Valid();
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
    if (searchWith(*event, search_)) return true;
    return DropDownInput::listKey(event);
}

void IdInpGrid::listClicked(const QModelIndex&) {
    if (!singleclick) return;
    take();
    Valid();
}

void IdInpGrid::listDoubleClicked(const QModelIndex&) {
    take();
    Valid();
}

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
            Valid();
            return true;
        }
        if (event->type() == QEvent::FocusOut) ean_->hide();
    }
    return DropDownInput::eventFilter(watched, event);
}

}  // namespace portiva
