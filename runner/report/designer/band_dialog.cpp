/*
 * Edits a copy of one band in a modal dialog. The constructor fills the controls from the band and
 * adds the ones that apply to its type; once the dialog is accepted, band() reads them back over
 * the original.
 */
#include "runner/report/designer/band_dialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>

#include "runner/report/designer/dialog_parts.h"

namespace portiva::report::designer {

BandDialog::BandDialog(const Band& band, const QString& name, QWidget* parent)
    : QDialog(parent),
      original_(band),
      height_(mmBox(this, QStringLiteral("HeightEdit"))),
      constant_(new QCheckBox(QStringLiteral("Konstante Höhe"), this)) {
    setObjectName(QStringLiteral("BandDialog"));
    setWindowTitle(QStringLiteral("Bereich: ") + name);
    constant_->setObjectName(QStringLiteral("ConstantCheck"));
    height_->setValue(fruToMm(band.height));
    constant_->setChecked(band.constantHeight);
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Höhe :"), this), row, 0);
    grid->addWidget(height_, row++, 1);
    grid->addWidget(constant_, row++, 1);
    // less_ and newPage_ stay null for the other band types, and band() uses that to tell whether
    // there is a value to read.
    if (band.type == BandType::GroupHeader) {
        less_ = mmBox(this, QStringLiteral("NewPageWhenLessEdit"));
        less_->setValue(fruToMm(band.newPageWhenLess));
        grid->addWidget(new QLabel(QStringLiteral("Neue Seite, wenn weniger als :"), this), row, 0);
        grid->addWidget(less_, row++, 1);
    }
    if (band.type == BandType::Title || band.type == BandType::Summary) {
        newPage_ = new QCheckBox(QStringLiteral("Auf eigener Seite"), this);
        newPage_->setObjectName(QStringLiteral("NewPageCheck"));
        newPage_->setChecked(band.newPage);
        grid->addWidget(newPage_, row++, 1);
    }
    grid->addWidget(okCancel(this), row, 0, 1, 2);
}

Band BandDialog::band() const {
    // Starting from the original carries over the type and the other properties the dialog does
    // not show.
    Band b = original_;
    b.height = lengthFru(height_, original_.height);
    b.constantHeight = constant_->isChecked();
    if (less_) b.newPageWhenLess = lengthFru(less_, original_.newPageWhenLess);
    if (newPage_) b.newPage = newPage_->isChecked();
    return b;
}

std::optional<Band> BandDialog::edit(const Band& band, const QString& name, QWidget* parent) {
    BandDialog dialog(band, name, parent);
    // Cancelling or closing gives nullopt, so a caller can tell it from an accepted dialog in
    // which nothing was changed.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.band();
}

}  // namespace portiva::report::designer
