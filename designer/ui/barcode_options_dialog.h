// The barcode option dialogs `TBcOpt01Dialog` ("Optionen für 2of5-Interleave", also used for
// Code 39), `TBcOpt02Dialog` ("Optionen für EAN-BarCode") and `TBcOpt03Dialog` for the codes
// drawn as modules.
//
// Both show the same three controls: the narrow bar width `SpinEdit1` in hundredths of a
// millimetre (10 to 75, 38 at first), the wide/narrow ratio `SpinEdit2` in tenths (20 to 30, 25
// at first) and the automatic check digit `CheckBox1`. The barcode dialog fills and reads them;
// the EAN dialog's ratio is neither filled nor read, since EAN has no ratio. The values stay in
// the controls from one opening to the next. Created once by the barcode dialog, which owns them
// through Qt's parent ownership. GUI thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace plenvo {

enum class SymbolOption;

class TBcOptDialog : public QDialog {
    Q_OBJECT
  public:
    TBcOptDialog(const QString& caption, QWidget* parent);

    QSpinBox* SpinEdit1;  // narrow width, 1/100 mm
    QSpinBox* SpinEdit2;  // ratio, 1/10
    QCheckBox* CheckBox1;
};

class TBcOpt01Dialog : public TBcOptDialog {
    Q_OBJECT
  public:
    explicit TBcOpt01Dialog(QWidget* parent = nullptr);
};

class TBcOpt02Dialog : public TBcOptDialog {
    Q_OBJECT
  public:
    explicit TBcOpt02Dialog(QWidget* parent = nullptr);
};

// The options of the barcodes drawn as modules (caption "Optionen für " and the type's name):
// the module width `SpinEdit1` in hundredths of a millimetre (10 to 75), the type's option
// `ComboBox1` where it has one (the QR code's error correction level "L (7 %)" to "H (30 %)",
// the DataMatrix shape "quadratisch" or "rechteckig"), and the human-readable text under the
// code `CheckBox1` ("Klartext unter dem Code"). The barcode dialog fills and reads them.
class TBcOpt03Dialog : public QDialog {
    Q_OBJECT
  public:
    explicit TBcOpt03Dialog(QWidget* parent = nullptr);

    // Caption and option list for a type; `option` the element's option (its `fsize`).
    void showFor(const QString& typeName, SymbolOption kind, int option);
    // The option chosen, as the element stores it.
    int option() const;

    QSpinBox* SpinEdit1;  // module width, 1/100 mm
    QComboBox* ComboBox1;
    QCheckBox* CheckBox1;

  private:
    QLabel* optionLabel_;
    SymbolOption optionKind_{};
};

}  // namespace plenvo
