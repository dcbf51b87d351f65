// The barcode dialog `TBarcodeForm` (caption "Barcode").
//
// Creates and edits a barcode element (`acBarcode`) in the context's `tItemDat`: symbology,
// content expression, digit count, bar height and orientation, and through the option dialogs
// the narrow bar width, the wide/narrow ratio and the automatic check digit. On OK it computes
// the symbol's length from the symbology's structure, so that the element's box matches what
// the painter draws. The option values live in the dialog until OK; every opening starts again
// from the defaults (w = 0.015 inch, r = 2.5, no check digit) or from the element. A double-click
// in the content field lets the record source edit it. OK without a type or with an empty
// content keeps the dialog open without a message; Cancel leaves `tItemDat` untouched.
// The types and what the fields mean for each are the rows of the symbology table. A code drawn
// as modules (Code 128 and up) has no digit count; its options are the module width, the type's
// option (`fsize`) and the human-readable text (flag); its box is the symbol of the content's
// present value with the quiet zones, and a value the type cannot encode is told ("Der Inhalt
// "…" ist zu lang für QR-Code.") and keeps the dialog open. An element of a type this version
// does not know is not edited: the dialog says so and returns false.
// Created once and reused; the context is borrowed and outlives it. GUI thread only.
#pragma once

#include <QDialog>
#include <optional>

#include "designer/render/symbology.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace plenvo {

class DesignerContext;
class TBcOpt01Dialog;
class TBcOpt02Dialog;
class TBcOpt03Dialog;
class TFloatEdit;
class TRadioGroup;

class TBarcodeForm : public QDialog {
    Q_OBJECT
  public:
    explicit TBarcodeForm(DesignerContext& context, QWidget* parent = nullptr);

    bool ExecBarcodeDialog(bool isNew);
    // The OK button's work.
    void confirm();
    // "Optionen": the option dialog of the selected type.
    void editOptions();

    // Dialog state (inches, ratio, digits, check digit, the length computed on OK).
    double narrowWidth() const { return narrow_; }
    double ratio() const { return ratio_; }
    bool check() const { return check_; }
    int option() const { return option_; }
    bool humanReadable() const { return text_; }
    double length() const { return length_; }

  private:
    void typeChosen();
    void showDigitsFor(int type, int digits);
    // The type of the list's current item, 0 when none is chosen.
    int chosenType() const;
    void activate();
    void layoutControls();
    void editModuleOptions(const Symbology& s);
    std::optional<SymbolExtent> moduleExtent(const Symbology& s, double height);

    DesignerContext& context_;
    double narrow_ = 0.015;
    double ratio_ = 2.5;
    int digits_ = 8;
    bool check_ = false;
    int option_ = 0;     // the option of a code of modules (its `fsize`)
    bool text_ = false;  // human-readable text under a code of modules
    double length_ = 0;
    bool isNew_ = false;

    QComboBox* ComboBox1;
    QPushButton* ButOpt;
    QSpinBox* SpinEdit1;
    TFloatEdit* FloatEdit1;
    TRadioGroup* OrientBox;
    QLineEdit* Edit1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    TBcOpt01Dialog* options01_;
    TBcOpt02Dialog* options02_;
    TBcOpt03Dialog* options03_;
};

}  // namespace plenvo
