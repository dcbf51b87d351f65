/*
 * Settles where a print job goes: the platform test picks either the system's default printer or a
 * dialog, and both leave their result in the caller's QPrinter.
 */
#include "runner/report/output/printer_choice.h"

#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace portiva::report {

bool headlessPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

bool choosePrinter(QPrinter& printer, QWidget* parent) {
    if (headlessPlatform()) {
        const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
        if (standard.isNull()) return false;
        printer.setPrinterName(standard.printerName());
        return true;
    }
    // The dialog edits the caller's printer itself, so nothing is copied back after it is
    // accepted.
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace portiva::report
