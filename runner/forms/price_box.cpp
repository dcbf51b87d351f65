/*
 * Restricts typing through a key filter and a validator, and converts between the text and a
 * double. Keys not handled here go on to QLineEdit, where the validator checks the result.
 */
#include "runner/forms/price_box.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTimer>

#include "runner/forms/control_errors.h"

namespace portiva {

PriceBox::PriceBox(FormContext& context, QWidget* parent) : QLineEdit(parent), context_(&context) {
    setObjectName(QStringLiteral("PriceBox"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,5}([.][0-9]{0,2})?")), this));
}

double PriceBox::value() const {
    // A lone "." passes the validator too and reads as 0.
    return text().toDouble();
}

void PriceBox::setValue(double amount) {
    // 12.5 becomes "12.50"; setText bypasses the validator, so the range is up to the caller.
    setText(QString::number(amount, 'f', 2));
}

void PriceBox::keyPressEvent(QKeyEvent* event) {
    if (event->text() == QLatin1String("+") || event->text() == QLatin1String("-")) {
        event->accept();
        return;
    }
    // The keypad flag is ignored; F4 with Shift, Ctrl or Alt goes to the base class.
    if (event->key() == Qt::Key_F4 && !(event->modifiers() & ~Qt::KeypadModifier)) {
        if (F4Pressed)
            runGuarded(context_, ErrorRoute::Global, this, "PRICEBOX.F4PRESSED", F4Pressed);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PriceBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // After the mouse press that gave the focus has placed the cursor.
    if (selectonentry) QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

}  // namespace portiva
