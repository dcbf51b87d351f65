/*
 * Filters keystrokes, formats numbers and parses them back in the widget's locale. `keyPressEvent`
 * sorts each key into inserting, moving the caret, refusing or passing on, while `setValue` writes
 * its text directly and bypasses that filter. `value_` holds the last number written or read;
 * typing alone does not update it.
 */
#include "float_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>

namespace plenvo {
namespace {

// The most significant digits an extended float carries.
constexpr int kMaxPrecision = 18;

// Traced with 123456 at precision 4: "1.235e+05" splits into "1.235" and 5 and gives "1,235E5" in
// a comma locale. For 9999.6 the mantissa "1.000" loses its zeros and then its point, giving
// "1E4".
QString exponentText(double value, int precision, const QLocale& locale) {
    // Mantissa with `precision` significant digits, trailing zeros dropped.
    QString e = QString::number(value, 'e', precision - 1);
    const qsizetype at = e.indexOf(QLatin1Char('e'));
    QString mantissa = e.left(at);
    const int exponent = e.mid(at + 1).toInt();
    if (mantissa.contains(QLatin1Char('.'))) {
        while (mantissa.endsWith(QLatin1Char('0')))
            mantissa.chop(1);
        if (mantissa.endsWith(QLatin1Char('.'))) mantissa.chop(1);
    }
    mantissa.replace(QLatin1Char('.'), locale.decimalPoint());
    return mantissa + QLatin1Char('E') + QString::number(exponent);
}

}  // namespace

QString formatFixed(double value, int precision, int decimals, const QLocale& locale) {
    precision = precision <= 0 ? kMaxPrecision : std::min(precision, kMaxPrecision);
    decimals = std::max(decimals, 0);
    if (!std::isfinite(value)) return locale.toString(value);
    // Negative zero compares equal to 0, so this assignment drops its sign.
    if (value == 0) value = 0;  // no "-0"
    // The decimal exponent after rounding to the significant digits, so that a carry counts.
    const QString sci = QString::number(value, 'e', precision - 1);
    const int exponent = sci.mid(sci.indexOf(QLatin1Char('e')) + 1).toInt();
    // Zero or negative for small numbers: 0.0123 has exponent -2 and so -1 integer digits, which
    // leaves room for leading zeros after the separator.
    const int integerDigits = exponent + 1;
    if (integerDigits > precision) return exponentText(value, precision, locale);

    // Not negative, since larger numbers have already left through the exponent form. With
    // precision 2 and 5 decimals, 0.0123 keeps min(5, 2 + 1) = 3 decimals, "0,012", and is padded
    // to "0,01200".
    const int kept = std::min(decimals, precision - integerDigits);
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(value, 'f', kept);
    if (kept < decimals) {
        // Without decimals the text has no separator yet: 1234.6 at precision 4 with 2 decimals is
        // "1235" first, then "1235,00".
        if (kept == 0) text += locale.decimalPoint();
        text += QString(decimals - kept, QLatin1Char('0'));
    }
    return text;
}

TCustFloatEdit::TCustFloatEdit(QWidget* parent) : QLineEdit(parent) {}

double TCustFloatEdit::Value() {
    QLocale reading = locale();
    // With a comma locale "1.234" then fails to parse instead of reading as 1234.
    reading.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = reading.toDouble(text().trimmed(), &ok);
    value_ = ok ? v : 0;
    return value_;
}

void TCustFloatEdit::setValue(double value) {
    // Keeps the unrounded number until `Value()` parses the text again: 12.346 shown as "12,35"
    // then reads as 12.35.
    value_ = value;
    setText(formatFixed(value, maxLength_, maxDecimals_, locale()));
}

void TCustFloatEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // An empty edit stays empty rather than turning into a formatted zero.
    if (event->type() == QEvent::LocaleChange && !text().isEmpty()) setValue(value_);
}

bool TCustFloatEdit::minusAllowedHere() const {
    // Typing replaces the selection, so its start is where the minus would land.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    return allowNeg_ && start == 0 && !text().contains(QLatin1Char('-'));
}

bool TCustFloatEdit::full() const {
    // Selected characters are about to be replaced and do not count: at limit 3, "123" with one
    // character selected still takes a digit.
    return maxLength_ > 0 && text().size() - selectedText().size() >= maxLength_;
}

void TCustFloatEdit::insertTyped(QKeyEvent* event) {
    if (full()) {
        event->accept();  // the length limit takes no more characters
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TCustFloatEdit::refuse(QKeyEvent* event) {
    QApplication::beep();
    event->accept();
    emit characterRefused();
}

void TCustFloatEdit::keyPressEvent(QKeyEvent* event) {
    // Tested first because Enter carries a control character as text and would otherwise reach
    // `QLineEdit` through the check below.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Never inserted. Without LeaveOnEnter the key goes on to the window (default button).
        if (leaveOnEnter_ && window() != this) {
            focusNextChild();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    const QString typed = event->text();
    if (typed.isEmpty() || typed.front().unicode() < 32 || typed.front().unicode() == 127)
        return QLineEdit::keyPressEvent(event);  // navigation, editing keys, shortcuts
    if (typed.size() == 1 && typed.front() >= QLatin1Char('0') && typed.front() <= QLatin1Char('9'))
        return insertTyped(event);
    if (typed == QLatin1String("-")) {
        if (minusAllowedHere()) return insertTyped(event);
        return refuse(event);
    }
    const QString separator = locale().decimalPoint();
    if (typed == separator && maxDecimals_ > 0) {
        // A second separator only moves the caret behind the existing one, even when the length
        // limit is reached. With `maxDecimals_` at 0 the separator falls through to the refusal.
        const qsizetype at = text().indexOf(separator);
        if (at < 0) return insertTyped(event);
        setCursorPosition(static_cast<int>(at + separator.size()));
        event->accept();
        return;
    }
    refuse(event);
}

}  // namespace plenvo
