// Small pieces the designer's dialogs share: layout texts (Windows-1252 bytes) to and from Qt,
// and the OK / Abbrechen buttons wired to the dialog's accept and reject.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>
#include <string>

#include "xbase/base/codepage.h"

namespace portiva::report::designer {

inline QString qtText(const std::string& cp1252) {
    return QString::fromStdString(xbase::cp1252ToUtf8(cp1252));
}
inline std::string layoutText(const QString& text) {
    return xbase::utf8ToCp1252(text.toStdString());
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
