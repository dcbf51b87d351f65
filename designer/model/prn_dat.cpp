/*
 * Moves printer choices between the settings record and the platform's printer service. Capturing
 * fills the record from the current printer; applying goes the other way and falls back to a
 * capture when the stored printer is not installed. Names, block and orientation are state shared
 * by both directions, so the order of calls matters: a capture overwrites whatever a template had
 * stored.
 */
#include "prn_dat.h"

#include "message_port.h"
#include "printer_service.h"
#include "template_columns.h"

namespace plenvo {

tPrndat::tPrndat(PrinterService& printers, MessagePort& messages)
    : printers_(printers), messages_(messages) {}

int tPrndat::recordFlags() const {
    return (storePrinter ? flag::kPrnStorePrinter : 0) | (storeAll ? flag::kPrnStoreAll : 0) |
           (pauseEachPage ? flag::kPrnPause : 0) | (noDialog ? flag::kPrnNoDialog : 0);
}

void tPrndat::setRecordFlags(int flags) {
    storePrinter = flags & flag::kPrnStorePrinter;
    storeAll = flags & flag::kPrnStoreAll;
    pauseEachPage = flags & flag::kPrnPause;
    noDialog = flags & flag::kPrnNoDialog;
}

void tPrndat::clear() {
    deviceMode = QByteArray(kDeviceModeSize, '\0');
    device.clear();
    driver.clear();
    port.clear();
}

void tPrndat::captureCurrentPrinter() {
    // Cleared first so that no old names or block bytes remain when the platform has no block.
    clear();
    orientation = static_cast<std::uint8_t>(printers_.orientation());
    auto block = printers_.currentDeviceMode();
    if (!block && printers_.currentIndex() >= 0) {
        // Selecting the printer again by its index makes the platform create the block.
        printers_.selectIndex(printers_.currentIndex());
        block = printers_.currentDeviceMode();
    }
    if (block) {
        const QByteArray head = block->left(kDeviceModeSize);
        // Overwrites just the bytes received, so the record keeps its 156 bytes: a block of 100
        // leaves the last 56 zero, a longer one is cut.
        deviceMode.replace(0, head.size(), head);
    }
    const PrinterNames names = printers_.currentNames();
    device = names.device.left(255);
    driver = names.driver.left(255);
    port = names.port.left(255);
}

bool tPrndat::isInstalled(const QString& name) const {
    return printers_.printers().contains(name);
}

void tPrndat::apply() {
    if (storeAll || storePrinter) {
        // The list may show a device together with its port, so "HP" on "LPT1:" is also looked up
        // as "HP an LPT1:".
        const QString onPort = QStringLiteral("%1 an %2").arg(device, port);
        if (!isInstalled(device) && !isInstalled(onPort)) {
            messages_.warning(
                QStringLiteral("gespeicherter Drucker \"%1\" nicht gefunden.").arg(device));
            // Must come before the capture, which reads the orientation back from the service; the
            // other way round the template's orientation would be lost.
            printers_.setOrientation(orientation);
            captureCurrentPrinter();
            return;
        }
        const PrinterNames names{device, driver, port};
        // storeAll wins when both flags are set; with storePrinter alone no block is passed on.
        if (storeAll) {
            printers_.select(names, deviceMode.left(kDeviceModeSize));
        } else {
            printers_.select(names, std::nullopt);
        }
    }
    printers_.setOrientation(orientation);
}

void tPrndat::selectPrinterByName(const QString& name) {
    if (isInstalled(name)) printers_.select(PrinterNames{name, {}, {}}, std::nullopt);
    captureCurrentPrinter();
}

}  // namespace plenvo
