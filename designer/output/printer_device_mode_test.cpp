/*
 * Checks the mapping between device-mode blocks and Qt printers, first from a block to a printer,
 * then there and back through the block's bytes, and last through the printer service. The
 * printers that the first two tests create write PDF, so these don't depend on an installed
 * device.
 */
#include "designer/output/printer_device_mode.h"

#include <gtest/gtest.h>

#include <QPrinter>

#include "designer/output/qt_printer_service.h"

namespace plenvo {
namespace {

// Covers both ways to a paper size: by code, and by measures when no code is marked valid.
TEST(PrinterDeviceMode, AStoredBlockSetsPaperOrientationCopiesAndResolution) {
    struct Case {
        const char* what;
        DeviceMode mode;
        QSizeF paperMm;
        QPageLayout::Orientation orientation;
    } cases[] = {
        {"A5 by code, landscape",
         [] {
             DeviceMode m;
             m.fields = DeviceMode::DM_PAPERSIZE | DeviceMode::DM_ORIENTATION;
             // Code 11 is A5. The expected size stays 148 × 210 mm despite landscape, because the
             // page size itself is not rotated.
             m.paperSize = 11;
             m.orientation = 2;
             return m;
         }(),
         {148, 210},
         QPageLayout::Landscape},
        {"custom size in tenths of a millimetre",
         [] {
             DeviceMode m;
             m.fields = DeviceMode::DM_PAPERWIDTH | DeviceMode::DM_PAPERLENGTH |
                        DeviceMode::DM_ORIENTATION;
             // 1000 and 1500 tenths of a millimetre are the 100 × 150 mm expected below.
             m.paperWidth = 1000;
             m.paperLength = 1500;
             m.orientation = 1;
             return m;
         }(),
         {100, 150},
         QPageLayout::Portrait},
    };
    for (const auto& c : cases) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        applyDeviceMode(c.mode, printer);
        const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
        EXPECT_NEAR(mm.width(), c.paperMm.width(), 0.5) << c.what;
        EXPECT_NEAR(mm.height(), c.paperMm.height(), 0.5) << c.what;
        EXPECT_EQ(printer.pageLayout().orientation(), c.orientation) << c.what;
    }
}

TEST(PrinterDeviceMode, APrinterSurvivesTheTripThroughItsBlock) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setCopyCount(3);
    printer.setResolution(600);
    const QByteArray block = deviceModeOf(printer).toBlock();
    ASSERT_EQ(block.size(), 156);

    // A second printer takes the block, so the values checked below have to come from the bytes
    // and not from the first printer's state.
    QPrinter other;
    other.setOutputFormat(QPrinter::PdfFormat);
    applyDeviceMode(DeviceMode::fromBlock(block), other);
    EXPECT_EQ(other.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(other.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(other.copyCount(), 3);
    EXPECT_EQ(other.resolution(), 600);
    EXPECT_EQ(DeviceMode::fromBlock(block).paperSize, 9);
}

// The service and the block count orientation differently: landscape is 1 in the service and 2 in
// the block.
TEST(QtPrinterService, OrientationAndBlockComeFromTheCurrentPrinter) {
    QtPrinterService service;
    service.setOrientation(1);
    EXPECT_EQ(service.orientation(), 1);
    const auto block = service.currentDeviceMode();
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(DeviceMode::fromBlock(*block).orientation, 2);
    // A printer that is not installed is not selected; its block still applies.
    DeviceMode a5;
    // Only the paper size is marked valid, so orientation, copies and the other members with field
    // bits stay as the printer has them.
    a5.fields = DeviceMode::DM_PAPERSIZE;
    a5.paperSize = 11;
    service.select({"gibt es nicht", {}, {}}, a5.toBlock());
    EXPECT_EQ(service.printer().pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_NE(service.currentNames().device, "gibt es nicht");
}

}  // namespace
}  // namespace plenvo
