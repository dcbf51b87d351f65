// Small pieces the designer's dialogs share: layout texts (Windows-1252 bytes) to and from Qt,
// and the OK / Abbrechen buttons wired to the dialog's accept and reject.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QPushButton>
#include <QString>
#include <cmath>
#include <string>

#include "runner/report/designer/design_units.h"

#include "xbase/base/codepage.h"

namespace portiva::report::designer {

inline QString qtText(const std::string& cp1252) {
    return QString::fromStdString(xbase::cp1252ToUtf8(cp1252));
}
inline std::string layoutText(const QString& text) {
    return xbase::utf8ToCp1252(text.toStdString());
}

// A length field in millimetres with tenths.
inline QDoubleSpinBox* mmBox(QWidget* parent, const QString& name) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(1);
    box->setRange(0, 2000);
    box->setSuffix(QStringLiteral(" mm"));
    box->setLocale(QLocale(QLocale::German, QLocale::Germany));
    return box;
}

// The box's length in FRU; the value it was given when the user left it as shown, so that a
// length finer than the box's tenths of a millimetre survives the dialog.
inline double lengthFru(const QDoubleSpinBox* box, double given) {
    const double shown = QString::number(fruToMm(given), 'f', box->decimals()).toDouble();
    return box->value() == shown ? given : std::round(mmToFru(box->value()));
}

inline QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("OKBtn"));
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace portiva::report::designer
