// portiva-report --printer against a private CUPS server with a PDF printer: the job arrives
// under the given title, with the run's pages and the barcode picture of its page header.
#include <gtest/gtest.h>

#include <QDir>

#include "runner/report/layout_writer.h"
#include "runner/report/report_test_support.h"
#include "tests/e2e/designer/cups_server.h"
#include "tests/support/test_installation.h"

namespace portiva::report {
namespace {

using xbase::Value;

// Each test starts its own print server, puts a sales table and a layout built in memory into a
// temporary installation, and runs the report program as a separate process whose environment
// comes from that server. One test follows the job to the PDF the printer wrote and compares it
// with what the program reported; the other closes the queue first and looks at exit code and
// error output. The queue, the table and the layout have to be in place before the program starts,
// since it learns of them only by name.
TEST(ReportPrinterTest, AListPrintsThroughCupsUnderItsTitle) {
    plenvo::testing::CupsServer cups;
    if (const auto why = cups.start()) GTEST_SKIP() << why->toStdString();
    QString error;
    ASSERT_TRUE(cups.addPdfPrinter("Berichte_PDF", &error)) << error.toStdString();

    samples::TestInstallation dir;
    {
        // The session ends with this block, before the report program opens the same table from
        // another process.
        xbase::Session s;
        std::vector<std::vector<Value>> rows;
        // Counts from 1 to 60, so the last row carries the number that the program's closing
        // message has to give as its record count.
        for (int i = 1; i <= 60; ++i)
            rows.push_back({Value::character("001"), Value::character("Posten" + std::to_string(i)),
                            Value::numeric(i, 2), Value::character(""), Value::character("")});
        testing::makeSales(s, dir.path("umsatz.dbf"), rows);
    }
    Layout l = emptyReport();
    const std::size_t detail = testing::bandIndex(l, BandType::Detail);
    // Makes the rows tall: 60 rows of 4000 units come to 240000, and the expectation of at least
    // two pages below rests on that.
    l.bands[detail].height = 4000;
    l.objects.push_back(testing::fieldAt(l, detail, 0, 1000, "artikel"));
    testing::writeBarcode("4006381333931", dir.path("code.png"));
    LayoutObject code;
    code.kind = ObjectKind::Picture;
    code.picture = "code.png";  // beside the layout
    code.pictureScale = PictureScale::KeepShape;
    // Objects are placed by band, so the band is looked up by its type and the offset 0 puts the
    // picture at the band's upper edge.
    code.top = l.placeOn(testing::bandIndex(l, BandType::PageHeader), 0);
    code.left = 2000;
    code.width = 25000;
    code.height = 7000;
    l.objects.push_back(code);
    xbase::PosixFileSystem fs;
    writeLayout(fs, dir.path("liste.frx"), l);

    const plenvo::testing::ToolRun r =
        plenvo::testing::runWithEnv(QStringLiteral(BUILD_BIN_DIR "/portiva-report"),
                                    {QString::fromStdString(dir.path("liste.frx")), "--table",
                                     QString::fromStdString(dir.path("umsatz.dbf")), "--printer",
                                     "Berichte_PDF", "--title", "Umsatzliste Filiale 1"},
                                    cups.env());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // CUPS works a job off after accepting it, so the program's exit does not mean that the PDF is
    // there yet; the folder is read only after this wait.
    ASSERT_TRUE(cups.waitForJobs()) << cups.errorLog().toStdString();
    const QStringList pdfs = QDir(cups.outDir()).entryList({"*.pdf"}, QDir::Files);
    // Exactly one file also guards the accesses to pdfs[0] below.
    ASSERT_EQ(pdfs.size(), 1) << cups.errorLog().toStdString();
    const std::string pdf = (cups.outDir() + "/" + pdfs[0]).toStdString();
    // The blanks of the title arrive as underscores in the file name; what follows the title is
    // left open.
    EXPECT_TRUE(pdfs[0].startsWith("Umsatzliste_Filiale_1")) << pdfs[0].toStdString();
    // The page count is taken from the PDF and then looked for in the program's message, so both
    // have to agree without a fixed number here.
    const int pages = testing::pdfPages(pdf);
    EXPECT_GE(pages, 2);
    EXPECT_NE(r.out.indexOf(QByteArray::number(pages) + " Seiten, 60 Sätze"), -1)
        << r.out.toStdString();
    // Printed text comes back from the print path without its character codes; the barcode
    // picture on the first page shows that the page's content arrived.
    const std::string png = dir.path("gedruckt");
    // pdftoppm adds the page number to the prefix and pads it to the digits of the page count, so
    // the name ending in -1.png holds while the run has fewer than ten pages.
    testing::commandOutput("pdftoppm -r 200 -png -f 1 -l 1 '" + pdf + "' '" + png + "'");
    const std::string found = testing::commandOutput("zbarimg -q --raw '" + png + "-1.png'");
    EXPECT_NE(found.find("4006381333931"), std::string::npos) << found;
}

// A printer that refuses jobs: the run ends with an error instead of saying it printed.
TEST(ReportPrinterTest, AJobThePrinterRefusesIsAnError) {
    plenvo::testing::CupsServer cups;
    if (const auto why = cups.start()) GTEST_SKIP() << why->toStdString();
    QString error;
    ASSERT_TRUE(cups.addPdfPrinter("Gesperrt", &error)) << error.toStdString();
    // The queue still exists but takes no new jobs, so the error comes from the refusal and not
    // from an unknown printer name.
    const plenvo::testing::ToolRun reject = cups.lp("cupsreject", {"Gesperrt"});
    ASSERT_EQ(reject.exitCode, 0) << reject.err.toStdString();
    samples::TestInstallation dir;
    {
        xbase::Session s;
        testing::makeSales(s, dir.path("umsatz.dbf"),
                           {{Value::character("001"), Value::character("Posten"),
                             Value::numeric(1, 2), Value::character(""), Value::character("")}});
    }
    Layout l = emptyReport();
    l.objects.push_back(
        testing::fieldAt(l, testing::bandIndex(l, BandType::Detail), 0, 1000, "artikel"));
    xbase::PosixFileSystem fs;
    writeLayout(fs, dir.path("liste.frx"), l);
    const plenvo::testing::ToolRun r = plenvo::testing::runWithEnv(
        QStringLiteral(BUILD_BIN_DIR "/portiva-report"),
        {QString::fromStdString(dir.path("liste.frx")), "--table",
         QString::fromStdString(dir.path("umsatz.dbf")), "--printer", "Gesperrt"},
        cups.env());
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_NE(r.err.indexOf("Drucker kann nicht drucken: Gesperrt"), -1) << r.err.toStdString();
}

}  // namespace
}  // namespace portiva::report
