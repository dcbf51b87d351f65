// The printer settings of a template round the real printer service: the printer setup dialog
// with "Drucker und alle Einstellungen" on a CUPS PDF printer set to A5 landscape, the template
// saved, loaded again in a fresh designer whose default printer is another one (A4 portrait):
// the stored printer becomes current with its paper and orientation, and the print run prints
// there in A5 landscape. Runs in one process against the private CUPS server.
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>

#include "designer/output/lab_printer.h"
#include "designer/output/print_dialog.h"
#include "designer/output/print_target.h"
#include "designer/output/prn_setup_dlg.h"
#include "designer/output/qt_printer_service.h"
#include "print_fixture.h"

namespace plenvo {
namespace {

using testing::kPrinter;

class NoDialog : public PrintDialogPort {
  public:
    std::optional<PrintChoice> exec() override { return std::nullopt; }
};

class DeviceModeCupsTest : public testing::CupsPrintFixture {
  protected:
    void SetUp() override {
        CupsPrintFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(cups.addPdfPrinter("Standard", &error, true)) << error.toStdString();
        // Qt's print support asks the server named here from its first use on.
        qputenv("CUPS_SERVER", cups.env().value("CUPS_SERVER").toLocal8Bit());
    }
};

TEST_F(DeviceModeCupsTest, AllSettingsStoredComeBackOnThePrinterAndReachThePrintedPage) {
    {
        RecordingMessagePort messages1;
        QtPrinterService printers1;
        ASSERT_TRUE(printers1.printers().contains(kPrinter));
        DesignerContext design(messages1, printers1);
        design.dataServer().NewTemplate();
        // The user picks the PDF printer with A5 landscape in the printer setup.
        TPrnSetupDlg dialog(design, [&](QWidget*) {
            printers1.select({kPrinter, {}, {}}, std::nullopt);
            printers1.printer().setPageSize(QPageSize(QPageSize::A5));
            printers1.setOrientation(1);
        });
        dialog.show();
        dialog.SetupBtn->click();
        dialog.setItemIndex(2);
        dialog.OKBtn->click();
        EXPECT_EQ(design.prnDat().device, kPrinter);
        EXPECT_TRUE(design.prnDat().storeAll && design.prnDat().storePrinter);
        // The label block, drawn in the second designer below.
        ctx.pageDat() = tPageDat{};
        makeTemplate();
        design.pageDat() = ctx.pageDat();
        for (bool any = store().FirstItem(); any && store().NextItem();) {
            design.itemDat() = ctx.itemDat();
            ASSERT_TRUE(design.dataServer().AppendItem());
        }
        ASSERT_TRUE(design.dataServer().SaveTemplate(path("a5quer.plv")));
    }

    RecordingMessagePort messages2;
    QtPrinterService printers2;
    ASSERT_EQ(printers2.printer().printerName(), "Standard");
    printers2.printer().setPageSize(QPageSize(QPageSize::A4));
    printers2.setOrientation(0);
    DesignerContext print(messages2, printers2);
    ASSERT_TRUE(print.dataServer().LoadTemplate(path("a5quer.plv")));
    EXPECT_TRUE(messages2.messages.isEmpty());
    QPrinter& printer = printers2.printer();
    EXPECT_EQ(printer.printerName(), kPrinter);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    PrinterTarget target(printer);
    NoDialog noDialog;
    TLabPrinter run(print, target, noDialog);
    EXPECT_EQ(run.PrintPages(1, 1), 1);
    ASSERT_TRUE(cups.waitForJobs());
    EXPECT_TRUE(hasCompletedJob(kPrinter));
    EXPECT_FALSE(hasCompletedJob("Standard"));
    const QStringList pdfs = printed();
    ASSERT_EQ(pdfs.size(), 1) << cups.errorLog().toStdString();
    EXPECT_EQ(paperName(pdfs[0]), "A5");
    EXPECT_TRUE(printedLandscape(pdfs[0]));
}

}  // namespace
}  // namespace plenvo
