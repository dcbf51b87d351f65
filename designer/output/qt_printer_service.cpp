/*
 * Keeps one `QPrinter` as the current printer and answers from its live state. Printer lists are
 * asked from Qt on each call, so an index is valid only against the list of that moment. Stored
 * settings pass through the device-mode functions in both directions.
 */
#include "qt_printer_service.h"

#include "designer/model/units.h"

#include <QPrinterInfo>

#include "printer_device_mode.h"

namespace plenvo {

QtPrinterService::QtPrinterService() : printer_(QPrinter::HighResolution) {
    const QPrinterInfo fallback = QPrinterInfo::defaultPrinter();
    if (!fallback.isNull()) printer_.setPrinterName(fallback.printerName());
}

QStringList QtPrinterService::printers() const {
    return QPrinterInfo::availablePrinterNames();
}

int QtPrinterService::currentIndex() const {
    // With PDF output no installed printer is current; a name missing from the list also gives -1.
    if (printer_.outputFormat() != QPrinter::NativeFormat) return -1;
    return static_cast<int>(printers().indexOf(printer_.printerName()));
}

void QtPrinterService::selectIndex(int index) {
    const QStringList names = printers();
    if (index >= 0 && index < names.size()) printer_.setPrinterName(names[index]);
}

PrinterNames QtPrinterService::currentNames() const {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer_.printerName());
    // A printer Qt doesn't know still gives its name, with driver and port empty.
    if (info.isNull()) return {printer_.printerName(), {}, {}};
    return {info.printerName(), info.makeAndModel(), info.location()};
}

std::optional<QByteArray> QtPrinterService::currentDeviceMode() const {
    return deviceModeOf(printer_).toBlock();
}

void QtPrinterService::select(const PrinterNames& names,
                              const std::optional<QByteArray>& deviceMode) {
    // The printer is chosen before the block is applied, so the stored settings land on that
    // printer. An unknown name keeps the current one.
    if (printers().contains(names.device)) printer_.setPrinterName(names.device);
    if (!deviceMode) return;
    const DeviceMode mode = DeviceMode::fromBlock(*deviceMode);
    applyDeviceMode(mode, printer_);
}

int QtPrinterService::orientation() const {
    return printer_.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

void QtPrinterService::setOrientation(int orientation) {
    // Any value but 1 means portrait.
    printer_.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// The size follows the orientation: A4 in landscape is 297 × 210 mm, about 11.69 × 8.27 inches.
QSizeF QtPrinterService::paperInch() const {
    // Millimetres: paper sizes are defined in them, and Qt's inch values are rounded.
    return printer_.pageLayout().fullRect(QPageLayout::Millimeter).size() / kMmPerInch;
}

}  // namespace plenvo
