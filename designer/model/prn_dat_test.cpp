/*
 * Tests the printer record through whole save and load cycles against a fake printer service, then
 * the device-mode block by itself. Templates are either saved by the store or written by hand as
 * packets, and loading them is what applies the record. The checks look at three places: the
 * selections the fake has logged, the messages shown and the record left in the context.
 */
#include "designer/model/prn_dat.h"

#include "designer/model/device_mode.h"
#include "designer/model/store_fixture.h"

namespace plenvo {
namespace {

using testing::StoreTest;
using testing::templatePacket;

// Starts with two installed printers and a block at hand. The first, "Etiketten", is the current
// one until a test selects another.
class PrinterRecordTest : public StoreTest {
  protected:
    PrinterRecordTest() {
        printers = FakePrinterService({"Etiketten", "Büro"});
        printers.blockReady = true;
    }
    // Saves an empty label with the given printer choice, then loads it back.
    bool saveAndLoad(bool storePrinter, bool storeAll) {
        newLabel();
        tPrndat& p = ctx.prnDat();
        p.captureCurrentPrinter();
        p.storePrinter = storePrinter;
        p.storeAll = storeAll;
        p.orientation = 1;
        if (!store().SaveTemplate(path("p.plv"))) return false;
        // Forgets earlier selections and turns the paper back to portrait, so what a test sees
        // afterwards comes from the load alone.
        printers.selections.clear();
        printers.setOrientation(0);
        return store().LoadTemplate(path("p.plv"));
    }
};

TEST_F(PrinterRecordTest, OrientationOnlySelectsNoPrinter) {
    ASSERT_TRUE(saveAndLoad(false, false));
    EXPECT_TRUE(printers.selections.isEmpty());
    EXPECT_EQ(printers.orientation(), 1);
    // The capture before saving had filled the device name, but without the store flags it does
    // not come back with the template.
    EXPECT_TRUE(ctx.prnDat().device.isEmpty());
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(PrinterRecordTest, AllSettingsSelectThePrinterWithItsBlock) {
    ASSERT_TRUE(saveAndLoad(true, true));
    ASSERT_EQ(printers.selections.size(), 1);
    EXPECT_EQ(printers.selections[0].names.device, "Etiketten");
    ASSERT_TRUE(printers.selections[0].deviceMode.has_value());
    EXPECT_EQ(printers.selections[0].deviceMode->size(), kDeviceModeSize);
    EXPECT_EQ(printers.orientation(), 1);
}

// The same record stands twice in the template and is applied twice, hence two warnings for one
// missing printer.
TEST_F(PrinterRecordTest, AMissingPrinterWarnsOncePerRecordAndFallsBackToTheCurrentOne) {
    const QByteArray rec =
        R"(<ROW action="99" flags="3" orient="1" text="Fort" fname="drv,LPT1:"/>)";
    const QString file =
        writeFile("fort.plv",
                  templatePacket(R"(<ROW action="97" sizex="20000" sizey="10000"/>)" + rec + rec));
    ASSERT_TRUE(store().LoadTemplate(file));
    ASSERT_EQ(messages.messages.size(), 2);
    EXPECT_EQ(messages.messages[0].text, "gespeicherter Drucker \"Fort\" nicht gefunden.");
    EXPECT_EQ(messages.messages[0].icon, MessagePort::Icon::Warning);
    EXPECT_TRUE(printers.selections.isEmpty());
    EXPECT_EQ(ctx.prnDat().device, "Etiketten");  // captured from the current printer
    // The capture after the warning still finds 1, because apply() hands the record's orientation
    // to the service first.
    EXPECT_EQ(printers.orientation(), 1);
}

// The bare name "HP" is not in the list; the match comes from joining device and port. The text in
// fname is split at the comma into driver and port, and the selection passes them on separately.
TEST_F(PrinterRecordTest, ADeviceOnAPortIsFoundUnderItsListName) {
    printers = FakePrinterService({"HP an LPT1:"});
    const QString file =
        writeFile("port.plv",
                  templatePacket(R"(<ROW action="97" sizex="20000" sizey="10000"/>)"
                                 R"(<ROW action="99" flags="1" text="HP" fname="hpdrv,LPT1:"/>)"));
    ASSERT_TRUE(store().LoadTemplate(file));
    EXPECT_TRUE(messages.messages.isEmpty());
    ASSERT_EQ(printers.selections.size(), 1);
    EXPECT_EQ(printers.selections[0].names.driver, "hpdrv");
    EXPECT_EQ(printers.selections[0].names.port, "LPT1:");
    EXPECT_FALSE(printers.selections[0].deviceMode.has_value());
}

// The printer is installed under its plain name, so applying the record does not fall back to a
// capture, which would replace the driver name under test.
TEST_F(PrinterRecordTest, ANameWithoutCommaIsAllDriver) {
    printers = FakePrinterService({"HP"});
    const QString file =
        writeFile("komma.plv",
                  templatePacket(R"(<ROW action="97" sizex="20000" sizey="10000"/>)"
                                 R"(<ROW action="99" flags="1" text="HP" fname="nur-treiber"/>)"));
    ASSERT_TRUE(store().LoadTemplate(file));
    EXPECT_EQ(ctx.prnDat().driver, "nur-treiber");
    EXPECT_EQ(ctx.prnDat().port, "");
}

TEST_F(PrinterRecordTest, CaptureAsksForTheBlockAgainAfterSelectingByIndex) {
    // The fake now has no block to give, so the capture has to select the current printer by its
    // index and ask a second time. The 156 bytes of value 1 show that the second answer reached
    // the record.
    printers.blockReady = false;
    ctx.prnDat().captureCurrentPrinter();
    EXPECT_TRUE(printers.blockReady);
    EXPECT_EQ(ctx.prnDat().deviceMode, QByteArray(kDeviceModeSize, char(1)));
    EXPECT_EQ(ctx.prnDat().device, "Etiketten");
}

TEST_F(PrinterRecordTest, SelectingAnUnknownNameKeepsTheCurrentPrinterSilently) {
    // Makes "Büro" current. Selecting by index leaves no entry in the fake's selections, so the
    // list must still be empty after the unknown name.
    printers.selectIndex(1);
    ctx.prnDat().selectPrinterByName("Gibt es nicht");
    EXPECT_TRUE(printers.selections.isEmpty());
    EXPECT_EQ(ctx.prnDat().device, "Büro");
    ctx.prnDat().selectPrinterByName("Etiketten");
    EXPECT_EQ(ctx.prnDat().device, "Etiketten");
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A block that is read and written back over itself must come out the same, including bytes with
// no field of their own.
TEST(DeviceMode, KeepsTheBytesItDoesNotUnderstand) {
    QByteArray block(kDeviceModeSize, '\0');
    // Gives neighbouring bytes different values and leaves none of the 156 at zero, so a byte that
    // is lost or moved shows up in the comparison.
    for (int i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 7 + 3);
    // The name fields, bytes 0 to 31 and 70 to 101, are filled up with zeros behind their text, so
    // that they read as "Laser" and "AA" without pattern bytes.
    for (int i = 0; i < 32; ++i)
        block[i] = i < 5 ? "Laser"[i] : '\0';
    for (int i = 70; i < 102; ++i)
        block[i] = i < 72 ? 'A' : '\0';
    // Bytes 36 and 37 hold 156 with the low byte first, the length of the block itself.
    block[32] = 0x01, block[33] = 0x04, block[36] = char(156), block[37] = 0,
    block[38] = block[39] = 0;
    const DeviceMode m = DeviceMode::fromBlock(block);
    EXPECT_EQ(m.deviceName, "Laser");
    EXPECT_EQ(m.formName, "AA");
    EXPECT_EQ(m.toBlock(block), block);

    DeviceMode a4;
    a4.fields = DeviceMode::DM_PAPERSIZE | DeviceMode::DM_ORIENTATION;
    a4.paperSize = 9;
    a4.orientation = 2;
    // In the platform's device-mode layout orientation and paper size lie at bytes 44 and 46,
    // inside the 60 that are kept; color begins at byte 60 and therefore reads as 0.
    const DeviceMode back =
        DeviceMode::fromBlock(a4.toBlock().left(60));  // a short block reads as zero-filled
    EXPECT_EQ(back.paperSize, 9);
    EXPECT_EQ(back.orientation, 2);
    EXPECT_EQ(back.color, 0);
}

}  // namespace
}  // namespace plenvo
