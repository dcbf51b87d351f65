/*
 * Runs one reusable dialog over the context's shared element: ExecBarcodeDialog resets the working
 * values, loads them from the element when editing and enters the modal loop; choosing a type or
 * accepting an option dialog changes the working values, and confirm writes them to the element.
 * The row that FindSymbology returns steers these steps, above all whether a type is made of
 * modules or of counted digits. Lengths are held in inches and converted at the edges: hundredths
 * of a millimetre for the option dialogs, millimetres for the height, integer units for the
 * element.
 */
#include "barcode_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "barcode_options_dialog.h"
#include "designer/model/designer_context.h"
#include "designer/model/message_port.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "designer/render/symbology.h"
#include "expression_field.h"
#include "float_edit.h"
#include "radio_group.h"
#include "text_element_dialog.h"

namespace plenvo {

// The controls and the three option dialogs are children of this dialog, so Qt frees them with it.
// The option dialogs are reused too, which is why they are filled again before each exec.
TBarcodeForm::TBarcodeForm(DesignerContext& context, QWidget* parent)
    : QDialog(parent),
      context_(context),
      ComboBox1(new QComboBox(this)),
      ButOpt(new QPushButton(QStringLiteral("Optionen"), this)),
      SpinEdit1(new QSpinBox(this)),
      FloatEdit1(new TFloatEdit(this)),
      OrientBox(new TRadioGroup(QStringLiteral("Ausrichtung"), orientationItems(), 4, this)),
      Edit1(new QLineEdit(this)),
      OKBtn(new QPushButton(QStringLiteral("OK"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Abbrechen"), this)),
      options01_(new TBcOpt01Dialog(this)),
      options02_(new TBcOpt02Dialog(this)),
      options03_(new TBcOpt03Dialog(this)) {
    setObjectName(QStringLiteral("BarcodeForm"));
    setWindowTitle(QStringLiteral("Barcode"));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The item data carries the type number, so chosenType and findData don't depend on the order
    // of the list.
    for (const Symbology& s : Symbologies())
        ComboBox1->addItem(QString::fromUtf8(s.name.data(), static_cast<qsizetype>(s.name.size())),
                           s.type);
    ButOpt->setObjectName(QStringLiteral("ButOpt"));
    // Without auto-default the button does not take Enter away from OK when it has the focus.
    ButOpt->setAutoDefault(false);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(2, 24);
    SpinEdit1->setValue(8);
    SpinEdit1->setSingleStep(2);
    FloatEdit1->setObjectName(QStringLiteral("FloatEdit1"));
    FloatEdit1->setMinDecimals(1);
    FloatEdit1->setMaxDecimals(1);
    FloatEdit1->setMaxLength(4);
    FloatEdit1->setAllowNeg(false);
    FloatEdit1->setValue(10);
    OrientBox->setObjectName(QStringLiteral("OrientBox"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    OKBtn->setDefault(true);
    CancelBtn->setAutoDefault(false);

    layoutControls();

    attachExpressionEditing(*Edit1, context_.dataConnect());
    // activated reports a choice by the user, not setCurrentIndex, so loading an element does not
    // run typeChosen and overwrite its option with the type's default.
    connect(ComboBox1, &QComboBox::activated, this, &TBarcodeForm::typeChosen);
    connect(ButOpt, &QPushButton::clicked, this, &TBarcodeForm::editOptions);
    connect(OKBtn, &QPushButton::clicked, this, &TBarcodeForm::confirm);
    connect(CancelBtn, &QPushButton::clicked, this, &TBarcodeForm::reject);
}

void TBarcodeForm::layoutControls() {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Barcode-Typ :"), this), 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(ButOpt, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Stellenzahl :"), this), 1, 0);
    grid->addWidget(SpinEdit1, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Höhe :"), this), 2, 0);
    auto* height = new QHBoxLayout;
    height->addWidget(FloatEdit1);
    height->addWidget(new QLabel(QStringLiteral("mm"), this));
    height->addStretch();
    grid->addLayout(height, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Inhalt :"), this), 4, 0);
    grid->addWidget(Edit1, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    FloatEdit1->setFixedWidth(
        FloatEdit1->fontMetrics().horizontalAdvance(QStringLiteral("0000,0")) + 16);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(OrientBox);
    layout->addLayout(buttons);
    resize(sizeHint().expandedTo(QSize(440, 0)));
}

// The digit field for a type: its step, value and whether the user may change it.
void TBarcodeForm::showDigitsFor(int type, int digits) {
    const Symbology* s = FindSymbology(type);
    if (!s) return;
    // A code of modules has no count; a matrix's height follows from its modules.
    FloatEdit1->setEnabled(!s->modules || isLinear(*s->modules));
    if (s->modules) {
        SpinEdit1->setEnabled(false);
        return;
    }
    SpinEdit1->setSingleStep(s->digitStep);
    // A fixed count wins; otherwise integer division rounds down to a multiple of the step: 9
    // digits at step 2 become 9 / 2 * 2 = 8.
    SpinEdit1->setValue(s->fixedDigits > 0 ? s->fixedDigits : digits / s->digitStep * s->digitStep);
    SpinEdit1->setEnabled(s->fixedDigits == 0);
}

int TBarcodeForm::chosenType() const {
    return ComboBox1->currentIndex() < 0 ? 0 : ComboBox1->currentData().toInt();
}

// The defaults are set first in both modes, so nothing from the previous opening leaks into the
// working values. The digit and height fields are not reset here and carry their last contents
// into a new element.
bool TBarcodeForm::ExecBarcodeDialog(bool isNew) {
    isNew_ = isNew;
    Edit1->clear();
    ComboBox1->setCurrentIndex(0);
    narrow_ = 0.015;
    ratio_ = 2.5;
    digits_ = 8;
    check_ = false;
    option_ = 0;
    text_ = false;
    const tItemDat& item = context_.itemDat();
    if (!isNew) {
        Edit1->setText(item.text);
        const int type = item.barcodeType();
        const int index = ComboBox1->findData(type);
        // Must be checked before anything is shown, since OK would rewrite the element with a type
        // from the list.
        if (index < 0) {
            // Written by a newer version: kept as it is, since this one cannot say what it holds.
            context_.messages().warning(
                QStringLiteral("Der Barcode-Typ %1 ist dieser Version nicht bekannt; das Element "
                               "bleibt unverändert.")
                    .arg(type));
            return false;
        }
        // Stored widths are integer units: 150 gives 0.015 inch.
        narrow_ = item.fwidth / kUnitsPerInch;
        // fsize holds either ten times the ratio or the option number, depending on the type. Both
        // readings are loaded, and confirm writes back the one that fits.
        ratio_ = item.fsize / 10.0;
        check_ = item.flags & flag::kBarcodeCheck;
        option_ = item.fsize;
        text_ = item.flags & flag::kBarcodeText;
        digits_ = item.len;
        ComboBox1->setCurrentIndex(index);
        showDigitsFor(type, digits_);
    } else {
        // The list shows 2 of 5 again, so the digit field follows it: an even count the user
        // can change, whatever type the dialog was last closed with.
        showDigitsFor(chosenType(), SpinEdit1->value());
    }
    activate();
    return exec() == QDialog::Accepted;
}

void TBarcodeForm::activate() {
    const tItemDat& item = context_.itemDat();
    if (isNew_) {
        OrientBox->setItemIndex(0);  // the height keeps its last value
    } else {
        const int k = orientationIndex(item.orient);
        OrientBox->setItemIndex(k);
        // At orientations 1 and 3 the code runs along y, so its height is the x size. The value is
        // rounded to whole millimetres: 3937 units are 9.99998 mm and show as 10.
        const double across = k == 1 || k == 3 ? item.sizexInch() : item.sizeyInch();
        FloatEdit1->setValue(static_cast<double>(roundHalfEven(across * kMmPerInch)));
    }
    Edit1->setFocus();
}

void TBarcodeForm::typeChosen() {
    showDigitsFor(chosenType(), SpinEdit1->value());
    // Option numbers mean something different for each type, so the old one cannot be carried
    // over; the digit count can, once fitted to the new type.
    if (const Symbology* s = FindSymbology(chosenType())) option_ = s->defaultOption;
}

void TBarcodeForm::editOptions() {
    // Types with a ratio show it; the others (EAN) leave their dialog's ratio unused.
    const Symbology* s = FindSymbology(chosenType());
    if (!s) return;
    if (s->modules) return editModuleOptions(*s);
    const bool hasRatio = s->hasRatio;
    // Both dialogs are used through their common base, so the width and check digit are handled
    // once and only the ratio depends on the type.
    TBcOptDialog& d = hasRatio ? static_cast<TBcOptDialog&>(*options01_) : *options02_;
    // The field counts hundredths of a millimetre, 2540 to the inch: 0.015 inch is 38.1 and shows
    // as 38. After OK the width is 38 / 2540 inch.
    d.SpinEdit1->setValue(static_cast<int>(roundHalfEven(narrow_ * 2540)));
    if (hasRatio) d.SpinEdit2->setValue(static_cast<int>(roundHalfEven(ratio_ * 10)));
    d.CheckBox1->setChecked(check_);
    if (d.exec() != QDialog::Accepted) return;
    narrow_ = d.SpinEdit1->value() / 2540.0;
    if (hasRatio) ratio_ = d.SpinEdit2->value() / 10.0;
    check_ = d.CheckBox1->isChecked();
}

void TBarcodeForm::editModuleOptions(const Symbology& s) {
    TBcOpt03Dialog& d = *options03_;
    // The dialog serves several types, so it has to be given this type's name and options before
    // the fields are filled and it is shown.
    d.showFor(QString::fromUtf8(s.name.data(), static_cast<qsizetype>(s.name.size())), s.option,
              option_);
    d.SpinEdit1->setValue(static_cast<int>(roundHalfEven(narrow_ * 2540)));
    d.CheckBox1->setChecked(text_);
    if (d.exec() != QDialog::Accepted) return;
    narrow_ = d.SpinEdit1->value() / 2540.0;
    option_ = d.option();
    text_ = d.CheckBox1->isChecked();
}

// The extent of a code of modules for the content's value as the record source gives it now
// (without a source the content itself); nothing, after telling the user why, when the type
// cannot encode it.
std::optional<SymbolExtent> TBarcodeForm::moduleExtent(const Symbology& s, double height) {
    const QString value = context_.dataConnect().GetExpr(Edit1->text());
    const ModuleSymbol symbol = EncodeModules(*s.modules, option_, value.toUtf8().toStdString());
    if (!symbol.ok()) {
        // Quotes the value, not the expression, cut to 60 characters so that long data does not
        // swell the message.
        context_.messages().error(QStringLiteral("Der Inhalt \"%1\" %2.")
                                      .arg(value.left(60), QString::fromStdString(symbol.error)));
        return std::nullopt;
    }
    return ModuleExtent(symbol, narrow_, height, text_);
}

// Everything that can fail comes before the first write to the element, so an early return leaves
// both the element and the open dialog as they were.
void TBarcodeForm::confirm() {
    const Symbology* s = FindSymbology(chosenType());
    if (!s || Edit1->text().isEmpty()) return;
    const int type = s->type;
    const int n = s->modules ? 0 : SpinEdit1->value();
    double height = FloatEdit1->Value() / kMmPerInch;
    if (s->modules) {
        const std::optional<SymbolExtent> extent = moduleExtent(*s, height);
        if (!extent) return;
        length_ = extent->along;
        // The symbol decides the final height: a matrix takes it from its modules whatever the
        // field says.
        height = extent->across;
    } else {
        // Eight digits of 2 of 5 at 0.015 inch and ratio 2.5 take 73.5 narrow widths, which is
        // 1.1025 inch.
        length_ = SymbolLength(type, n, narrow_, ratio_);
    }
    tItemDat& item = context_.itemDat();
    item.flags = 0;
    item.action = acBarcode;
    item.setBarcodeType(type);
    // The ratio is stored times ten, so 2.5 becomes 25; a type with neither options nor ratio
    // stores 0.
    item.fsize = s->modules    ? option_
                 : s->hasRatio ? static_cast<std::int32_t>(roundHalfEven(ratio_ * 10))
                               : 0;
    // check_ and text_ survive a change of type within one opening, so each is written only for
    // the kind of code it belongs to.
    if (check_ && !s->modules) item.flags |= flag::kBarcodeCheck;
    if (text_ && s->modules) item.flags |= flag::kBarcodeText;

    // A negative index, meaning no selection, counts as the first orientation.
    const int k = std::max(OrientBox->ItemIndex(), 0);
    item.orient = static_cast<std::uint8_t>(k);
    if (k == 1 || k == 3) {
        item.setSizexInch(height);
        item.setSizeyInch(length_);
    } else {
        item.setSizeyInch(height);
        item.setSizexInch(length_);
    }
    item.text = Edit1->text();
    item.fcolor = 0;
    // Rounding to units hides the detour through hundredths of a millimetre: 38 / 2540 inch is
    // 149.6 units and is stored as 150, the same as 0.015 inch.
    item.fwidth = static_cast<std::int16_t>(roundHalfEven(narrow_ * kUnitsPerInch));
    digits_ = n;
    item.len = static_cast<std::int16_t>(n);
    accept();
}

}  // namespace plenvo
