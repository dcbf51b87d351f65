/*
 * Builds the barcode option dialogs and converts between a stored option number and a row in a
 * list. The constructors of TBcOptDialog and TBcOpt03Dialog make their fields, place them in a
 * grid and pass it to layOut, which adds the buttons. TBcOpt03Dialog serves several barcode types,
 * so showFor has to prepare it for the type at hand; option then reads the list by the kind that
 * showFor remembered.
 */
#include "barcode_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "designer/render/symbology.h"

namespace plenvo {
namespace {

QSpinBox* spinField(QWidget* parent, const char* name, int low, int high, int value) {
    // The range is set before the value because setValue clamps to the range in force, which is 0
    // to 99 on a new box. Later values are clamped too: 80 in a field of 10 to 75 becomes 75.
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

// The fields' grid above OK and Abbrechen (right-aligned, wired to accept and reject), at a
// fixed size.
void layOut(QDialog* dialog, QGridLayout* grid) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), dialog);
    ok->setObjectName(QStringLiteral("OKBtn"));
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // Enter confirms even while Abbrechen has the focus: with autoDefault off, that button does
    // not take the default role from OK.
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The window follows the layout's size hint, so it shrinks or grows when showFor hides or
    // shows the option row.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace

TBcOptDialog::TBcOptDialog(const QString& caption, QWidget* parent)
    : QDialog(parent),
      SpinEdit1(spinField(this, "SpinEdit1", 10, 75, 38)),
      SpinEdit2(spinField(this, "SpinEdit2", 20, 30, 25)),
      CheckBox1(new QCheckBox(QStringLiteral("Automatische Prüfziffern-Generierung"), this)) {
    setWindowTitle(caption);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Strichbreite schmales Element :"), this), 0, 0);
    grid->addWidget(SpinEdit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("(10 - 75 * 1/100 mm)"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Verhältnis breites/schmales Element : :"), this), 1,
                    0);
    grid->addWidget(SpinEdit2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("(20 .. 30 * 1/10)"), this), 1, 2);
    grid->addWidget(CheckBox1, 2, 0, 1, 3);

    layOut(this, grid);
}

TBcOpt01Dialog::TBcOpt01Dialog(QWidget* parent)
    : TBcOptDialog(QStringLiteral("Optionen für 2of5-Interleave"), parent) {
    setObjectName(QStringLiteral("BcOpt01Dialog"));
}

TBcOpt02Dialog::TBcOpt02Dialog(QWidget* parent)
    : TBcOptDialog(QStringLiteral("Optionen für EAN-BarCode"), parent) {
    setObjectName(QStringLiteral("BcOpt02Dialog"));
}

TBcOpt03Dialog::TBcOpt03Dialog(QWidget* parent)
    : QDialog(parent),
      SpinEdit1(spinField(this, "SpinEdit1", 10, 75, 38)),
      ComboBox1(new QComboBox(this)),
      CheckBox1(new QCheckBox(QStringLiteral("Klartext unter dem Code"), this)),
      optionLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("BcOpt03Dialog"));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Modulbreite :"), this), 0, 0);
    grid->addWidget(SpinEdit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("(10 - 75 * 1/100 mm)"), this), 0, 2);
    grid->addWidget(optionLabel_, 1, 0);
    grid->addWidget(ComboBox1, 1, 1, 1, 2);
    grid->addWidget(CheckBox1, 2, 0, 1, 3);
    layOut(this, grid);
}

void TBcOpt03Dialog::showFor(const QString& typeName, SymbolOption optionKind, int option) {
    setWindowTitle(QStringLiteral("Optionen für ") + typeName);
    optionKind_ = optionKind;
    // The dialog is reused, so the previous type's rows must go first. A kind without a branch
    // below leaves the list empty, which hides the row.
    ComboBox1->clear();
    if (optionKind == SymbolOption::ErrorCorrection) {
        optionLabel_->setText(QStringLiteral("Fehlerkorrektur :"));
        ComboBox1->addItems({QStringLiteral("L (7 %)"), QStringLiteral("M (15 %)"),
                             QStringLiteral("Q (25 %)"), QStringLiteral("H (30 %)")});
        // Levels are stored as 1 to 4 while rows count from 0: option 3 selects row 2, Q. The
        // clamp keeps the row valid, so 0 selects L and 9 selects H.
        ComboBox1->setCurrentIndex(std::clamp(option, 1, 4) - 1);
    } else if (optionKind == SymbolOption::Shape) {
        optionLabel_->setText(QStringLiteral("Form :"));
        ComboBox1->addItems({QStringLiteral("quadratisch"), QStringLiteral("rechteckig")});
        ComboBox1->setCurrentIndex(option == 1 ? 1 : 0);
    }
    const bool has = ComboBox1->count() > 0;
    optionLabel_->setVisible(has);
    ComboBox1->setVisible(has);
}

int TBcOpt03Dialog::option() const {
    // Undoes the shift made in showFor, so row 2 gives 3. A number clamped there comes back as the
    // level shown: 9 returns as 4.
    if (optionKind_ == SymbolOption::ErrorCorrection) return ComboBox1->currentIndex() + 1;
    if (optionKind_ == SymbolOption::Shape) return ComboBox1->currentIndex();
    return 0;
}

}  // namespace plenvo
