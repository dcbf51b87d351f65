/*
 * Translates between a `QPrinter` and a device-mode block in both directions. One paper table
 * serves both: `deviceModeOf` looks up a code for the page size, and `applyDeviceMode` goes back
 * from the code to the size. The page's measures are written as well, so a size without a code
 * still survives the trip.
 */
#include "printer_device_mode.h"

#include <QPageSize>
#include <QPrinter>
#include <cmath>

namespace plenvo {
namespace {

struct PaperCode {
    std::int16_t code;
    QPageSize::PageSizeId id;
};

// DMPAPER codes of the sizes both sides know.
constexpr PaperCode kPapers[] = {
    {1, QPageSize::Letter},      {3, QPageSize::Tabloid},     {4, QPageSize::Ledger},
    {5, QPageSize::Legal},       {6, QPageSize::Statement},   {7, QPageSize::Executive},
    {8, QPageSize::A3},          {9, QPageSize::A4},          {11, QPageSize::A5},
    {12, QPageSize::JisB4},      {13, QPageSize::JisB5},      {20, QPageSize::Comm10E},
    {27, QPageSize::EnvelopeDL}, {28, QPageSize::EnvelopeC5}, {31, QPageSize::EnvelopeC6},
    {42, QPageSize::B4},         {66, QPageSize::A2},         {70, QPageSize::A6},
};

// Gives 0 for a size outside the table. `idOf` finds nothing for 0, so a 100 × 150 mm page is read
// back from its measures, 1000 and 1500.
std::int16_t codeOf(QPageSize::PageSizeId id) {
    for (const PaperCode& p : kPapers) {
        if (p.id == id) return p.code;
    }
    return 0;
}

std::optional<QPageSize::PageSizeId> idOf(std::int16_t code) {
    for (const PaperCode& p : kPapers) {
        if (p.code == code) return p.id;
    }
    return std::nullopt;
}

// Rounds before narrowing: 210 mm becomes 2100. The 16-bit result holds lengths up to 3276.7 mm.
std::int16_t tenthsMm(double mm) {
    return static_cast<std::int16_t>(std::lround(mm * 10));
}

// A known paper code wins over the measures, which count only when both are above zero. With
// neither, the result is an invalid size, and `applyDeviceMode` then leaves the printer's paper
// alone.
QPageSize pageSizeOf(const DeviceMode& m) {
    if (m.has(DeviceMode::DM_PAPERSIZE)) {
        if (auto id = idOf(m.paperSize)) return QPageSize(*id);
    }
    if (m.paperWidth > 0 && m.paperLength > 0) {
        return QPageSize(QSizeF(m.paperWidth / 10.0, m.paperLength / 10.0), QPageSize::Millimeter);
    }
    return {};
}

QPrinter::DuplexMode duplexOf(std::int16_t d) {
    if (d == 2) return QPrinter::DuplexLongSide;
    if (d == 3) return QPrinter::DuplexShortSide;
    return QPrinter::DuplexNone;
}

}  // namespace

DeviceMode deviceModeOf(const QPrinter& printer, const DeviceMode& base) {
    // Members not set below keep the values of `base`, and the field bits are added to its own.
    DeviceMode m = base;
    m.deviceName = printer.printerName();
    const QPageLayout layout = printer.pageLayout();
    // The page size is the unrotated sheet: A4 gives 2100 by 2970 in landscape too, and the
    // orientation is stored separately.
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    m.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    m.paperSize = codeOf(layout.pageSize().id());
    m.paperWidth = tenthsMm(mm.width());
    m.paperLength = tenthsMm(mm.height());
    m.copies = static_cast<std::int16_t>(printer.copyCount());
    m.printQuality = m.yResolution = static_cast<std::int16_t>(printer.resolution());
    m.color = printer.colorMode() == QPrinter::Color ? 2 : 1;
    const auto duplex = printer.duplex();
    m.duplex = duplex == QPrinter::DuplexLongSide ? 2 : duplex == QPrinter::DuplexShortSide ? 3 : 1;
    m.collate = printer.collateCopies() ? 1 : 0;
    m.fields |= DeviceMode::DM_ORIENTATION | DeviceMode::DM_PAPERSIZE | DeviceMode::DM_PAPERLENGTH |
                DeviceMode::DM_PAPERWIDTH | DeviceMode::DM_COPIES | DeviceMode::DM_PRINTQUALITY |
                DeviceMode::DM_COLOR | DeviceMode::DM_DUPLEX | DeviceMode::DM_YRESOLUTION |
                DeviceMode::DM_COLLATE;
    return m;
}

void applyDeviceMode(const DeviceMode& m, QPrinter& printer) {
    const QPageSize size = pageSizeOf(m);
    if (size.isValid()) printer.setPageSize(size);
    if (m.has(DeviceMode::DM_ORIENTATION) && (m.orientation == 1 || m.orientation == 2)) {
        printer.setPageOrientation(m.orientation == 2 ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait);
    }
    if (m.has(DeviceMode::DM_COPIES) && m.copies > 0) printer.setCopyCount(m.copies);
    // A DEVMODE may hold a negative quality level here instead of dots per inch; such a value
    // leaves the resolution unchanged.
    if (m.has(DeviceMode::DM_PRINTQUALITY) && m.printQuality > 0)
        printer.setResolution(m.printQuality);
    if (m.has(DeviceMode::DM_COLOR)) {
        printer.setColorMode(m.color == 2 ? QPrinter::Color : QPrinter::GrayScale);
    }
    if (m.has(DeviceMode::DM_DUPLEX)) printer.setDuplex(duplexOf(m.duplex));
    if (m.has(DeviceMode::DM_COLLATE)) printer.setCollateCopies(m.collate == 1);
}

}  // namespace plenvo
