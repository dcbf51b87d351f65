#include "barcode_options_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace plenvo {
namespace {

QSpinBox* spinField(QWidget* parent, const char* name, int low, int high, int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low, high);
    s->setValue(value);
    return s;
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

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TBcOpt01Dialog::TBcOpt01Dialog(QWidget* parent)
    : TBcOptDialog(QStringLiteral("Optionen für 2of5-Interleave"), parent) {
    setObjectName(QStringLiteral("BcOpt01Dialog"));
}

TBcOpt02Dialog::TBcOpt02Dialog(QWidget* parent)
    : TBcOptDialog(QStringLiteral("Optionen für EAN-BarCode"), parent) {
    setObjectName(QStringLiteral("BcOpt02Dialog"));
}

}  // namespace plenvo
