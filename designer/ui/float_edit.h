// The numeric input control `TFloatEdit`: a single-line edit for decimal numbers in the locale.
//
// `TCustFloatEdit` holds the state and does the work: it filters every typed character (digits,
// one decimal separator, a leading minus sign when negatives are allowed; anything else is
// refused with a short warning sound and the `characterRefused` signal), formats a value written
// to `Value` with `MaxDecimals` decimals and the maximum text length as the number of significant
// digits, and parses the text when `Value` is read (a text that is no number reads as 0). Enter is
// never inserted; with `LeaveOnEnter` it moves the focus to the next control of the window,
// without it the key goes on to the window, so that a dialog's default button answers it.
// Pasted text is not filtered. The locale is the widget's own (`QWidget::locale`).
// `TFloatEdit` publishes the properties. GUI thread only; the parent widget owns the control.
#pragma once

#include <QLineEdit>

namespace plenvo {

class TCustFloatEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TCustFloatEdit(QWidget* parent = nullptr);

    // Reading parses the text and keeps the result; writing keeps the value and formats it.
    double Value();
    void setValue(double value);

    bool AllowNeg() const { return allowNeg_; }
    void setAllowNeg(bool on) { allowNeg_ = on; }
    int MinDecimals() const { return minDecimals_; }
    void setMinDecimals(int n) { minDecimals_ = n; }
    int MaxDecimals() const { return maxDecimals_; }
    void setMaxDecimals(int n) { maxDecimals_ = n; }
    bool LeaveOnEnter() const { return leaveOnEnter_; }
    void setLeaveOnEnter(bool on) { leaveOnEnter_ = on; }
    // The most characters the user may type (0: no limit); also the significant digits of a
    // written value. Unlike QLineEdit's own limit it never cuts a text written by the program.
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int n) { maxLength_ = n; }

  signals:
    // A typed character was refused (after the warning sound).
    void characterRefused();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A new locale writes the last value again with its separator.
    void changeEvent(QEvent* event) override;

  private:
    void refuse(QKeyEvent* event);
    bool minusAllowedHere() const;
    bool full() const;
    void insertTyped(QKeyEvent* event);

    double value_ = 0;
    bool allowNeg_ = false;
    int minDecimals_ = 0;
    int maxDecimals_ = 0;
    bool leaveOnEnter_ = false;
    int maxLength_ = 0;
};

class TFloatEdit : public TCustFloatEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(bool AllowNeg READ AllowNeg WRITE setAllowNeg)
    Q_PROPERTY(int MinDecimals READ MinDecimals WRITE setMinDecimals)
    Q_PROPERTY(int MaxDecimals READ MaxDecimals WRITE setMaxDecimals)
    Q_PROPERTY(bool LeaveOnEnter READ LeaveOnEnter WRITE setLeaveOnEnter)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
  public:
    using TCustFloatEdit::TCustFloatEdit;
};

// The text of a value in fixed-point notation with `decimals` decimals, rounded to at most
// `precision` significant digits (1 to 18; 0 or less means 18); a value with more integer digits
// than that is written in exponent notation ("1,235E5"). Separators from the locale.
QString formatFixed(double value, int precision, int decimals, const QLocale& locale);

}  // namespace plenvo
