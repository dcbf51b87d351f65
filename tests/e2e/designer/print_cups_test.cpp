// Printing on a real printer: `plenvo-cli print` on a PDF printer of a private CUPS server on
// loopback. The job must arrive titled with the print document name, one page per sheet, with
// barcodes a real decoder (zbarimg) reads; a template's stored printer settings (paper size and
// orientation from its device-mode block) must reach the printed pages, and a template whose
// printer is missing must warn once and print on the current printer in its own orientation.
// Without root or CUPS the tests are skipped, with the reason.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include "cups_server.h"
#include "designer/model/device_mode.h"
#include "designer/model/store_fixture.h"
#include "designer/model/template_columns.h"

namespace plenvo {
namespace {

using testing::CupsServer;
using testing::runWithEnv;
using testing::ToolRun;

const QString kPrinter = QStringLiteral("PlenvoPDF");
const QString kCli = QStringLiteral(BUILD_BIN_DIR "/plenvo-cli");

class PrintCupsTest : public testing::StoreTest {
  protected:
    void SetUp() override {
        if (const auto reason = cups.start()) GTEST_SKIP() << qPrintable(*reason);
        QString error;
        ASSERT_TRUE(cups.addPdfPrinter(kPrinter, &error, true)) << error.toStdString();
    }

    // Two labels of 3 × 1.5 inch side by side: an article number and its EAN-13.
    void makeTemplate() {
        newLabel(30000, 15000);
        ctx.pageDat().across = 2;
        ctx.pageDat().down = 1;
        ctx.pageDat().setLmarginInch(0.5);
        ctx.pageDat().setTmarginInch(0.8);
        tItemDat& d = ctx.itemDat();
        d = tItemDat{};
        d.action = acExpression;
        d.text = "artikel.artikelnr";
        d.fname = "Arial";
        d.fsize = 10;
        d.setPosxInch(0.2);
        d.setPosyInch(0.1);
        d.setSizexInch(2.0);
        d.setSizeyInch(0.25);
        ASSERT_TRUE(store().AppendItem());
        d = tItemDat{};
        d.action = acBarcode;
        d.text = "artikel.ean";
        d.setBarcodeType(bcEan13);
        d.len = 13;
        d.fwidth = 130;
        d.flags = flag::kBarcodeCheck;
        d.setPosxInch(0.4);
        d.setPosyInch(0.45);
        d.setSizexInch(1.3);
        d.setSizeyInch(0.7);
        ASSERT_TRUE(store().AppendItem());
    }
    QString saveTemplate(const QString& name) {
        EXPECT_TRUE(store().SaveTemplate(path(name)));
        return path(name);
    }

    ToolRun cli(const QStringList& args) { return runWithEnv(kCli, args, cups.env()); }
    ToolRun tool(const QString& program, const QStringList& args) {
        return runWithEnv(program, args, cups.env());
    }

    // The PDF files the printer wrote.
    QStringList printed() const {
        QStringList out;
        for (const QString& f : QDir(cups.outDir()).entryList({"*.pdf"}, QDir::Files))
            out << cups.outDir() + "/" + f;
        return out;
    }
    QString info(const QString& pdf, const QString& key) {
        const QString text = QString::fromUtf8(tool("pdfinfo", {pdf}).out);
        const QRegularExpression line("^" + key + ":\\s*(.*)$",
                                      QRegularExpression::MultilineOption);
        return line.match(text).captured(1).trimmed();
    }
    // The symbols zbarimg finds on one page of a PDF rasterised at 300 dpi, sorted.
    QStringList decodePage(const QString& pdf, int page) {
        const QString png = path(QStringLiteral("seite-%1").arg(page));
        tool("pdftoppm", {"-r", "300", "-png", "-singlefile", "-f", QString::number(page), "-l",
                          QString::number(page), pdf, png});
        QStringList found = QString::fromUtf8(tool("zbarimg", {"-q", png + ".png"}).out)
                                .split('\n', Qt::SkipEmptyParts);
        found.sort();
        return found;
    }

    // Whether the labels lie across the paper's long side, as landscape printing puts them: the
    // label block is four times as wide as high, so its long side shows the direction in which
    // it was printed, whichever way the printer turned the page.
    bool printedLandscape(const QString& pdf) {
        const QString png = path("lage");
        tool("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, png});
        const QImage page(png + ".png");
        QRect ink;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (qGray(page.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
            }
        }
        const bool pageWide = page.width() > page.height();
        const bool inkWide = ink.width() > ink.height();
        return !ink.isEmpty() && pageWide == inkWide;
    }
    // The paper size as pdfinfo names it, such as "A4" or "A5".
    QString paperName(const QString& pdf) {
        const QRegularExpression name("\\(([^)]+)\\)");
        return name.match(info(pdf, "Page size")).captured(1);
    }
    // Jobs of one printer that have been completed.
    bool hasCompletedJob(const QString& printer) {
        return tool("lpstat", {"-W", "completed", "-o", printer})
            .out.contains((printer + "-").toUtf8());
    }

    CupsServer cups;
};

TEST_F(PrintCupsTest, ThreeSheetsArriveUnderTheDocumentNameWithReadableBarcodes) {
    makeTemplate();
    const QString file = saveTemplate("artikel.plv");
    writeFile("daten.csv",
              "artikelnr,ean\nA-1,590123412345\nA-2,400638133393\nA-3,401234567890\n"
              "A-4,871234567890\nA-5,300000000001\nA-6,761234567890\n");
    const ToolRun r = cli({"print", file, "--data", path("daten.csv"), "--printer", kPrinter,
                           "--doc-name", "Preisetiketten Filiale 7"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("3 Bögen gedruckt")) << r.out.toStdString();
    ASSERT_TRUE(cups.waitForJobs()) << cups.errorLog().toStdString();

    EXPECT_TRUE(hasCompletedJob(kPrinter));
    const QStringList pdfs = printed();
    ASSERT_EQ(pdfs.size(), 1) << cups.errorLog().toStdString();
    EXPECT_TRUE(QFileInfo(pdfs[0]).fileName().startsWith("Preisetiketten_Filiale_7"))
        << pdfs[0].toStdString();
    EXPECT_TRUE(info(pdfs[0], "Title").contains("Preisetiketten Filiale 7"));
    ASSERT_EQ(info(pdfs[0], "Pages"), "3");
    EXPECT_FALSE(printedLandscape(pdfs[0]));
    const QStringList expected[] = {{"EAN-13:4006381333931", "EAN-13:5901234123457"},
                                    {"EAN-13:4012345678901", "EAN-13:8712345678906"},
                                    {"EAN-13:3000000000014", "EAN-13:7612345678900"}};
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(decodePage(pdfs[0], page), expected[page - 1]) << "page " << page;
}

TEST_F(PrintCupsTest, TheStoredDeviceModeSetsPaperAndOrientationOnThePrinter) {
    makeTemplate();
    tPrndat& prn = ctx.prnDat();
    prn.storePrinter = prn.storeAll = true;
    prn.orientation = 1;
    prn.device = kPrinter;
    DeviceMode a5;
    a5.fields = DeviceMode::DM_PAPERSIZE | DeviceMode::DM_ORIENTATION;
    a5.paperSize = 11;  // A5
    a5.orientation = 2;
    prn.deviceMode = a5.toBlock();
    const QString file = saveTemplate("a5.plv");
    // The stored printer is not the default one: only the template chooses it.
    QString error;
    ASSERT_TRUE(cups.addPdfPrinter("Standard", &error, true)) << error.toStdString();

    const ToolRun r = cli({"print", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(kPrinter.toUtf8())) << r.out.toStdString();
    ASSERT_TRUE(cups.waitForJobs());
    EXPECT_TRUE(hasCompletedJob(kPrinter));
    EXPECT_FALSE(hasCompletedJob("Standard"));
    const QStringList pdfs = printed();
    ASSERT_EQ(pdfs.size(), 1) << cups.errorLog().toStdString();
    EXPECT_EQ(paperName(pdfs[0]), "A5") << info(pdfs[0], "Page size").toStdString();
    EXPECT_TRUE(printedLandscape(pdfs[0]));
}

TEST_F(PrintCupsTest, AMissingStoredPrinterWarnsOnceAndPrintsOnTheCurrentOne) {
    makeTemplate();
    tPrndat& prn = ctx.prnDat();
    prn.storePrinter = prn.storeAll = true;
    prn.orientation = 1;
    prn.device = "Buerodrucker 3. Stock";
    prn.driver = "winspool";
    prn.port = "LPT1:";
    const QString file = saveTemplate("fremd.plv");

    const ToolRun r = cli({"print", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString err = QString::fromUtf8(r.err);
    EXPECT_EQ(err.count("gespeicherter Drucker \"Buerodrucker 3. Stock\" nicht gefunden."), 1)
        << r.err.toStdString();
    ASSERT_TRUE(cups.waitForJobs());
    const QStringList pdfs = printed();
    ASSERT_EQ(pdfs.size(), 1) << cups.errorLog().toStdString();
    EXPECT_EQ(paperName(pdfs[0]), "A4");
    EXPECT_TRUE(printedLandscape(pdfs[0]));
}

TEST_F(PrintCupsTest, AnUnknownPrinterNameIsRefused) {
    makeTemplate();
    const QString file = saveTemplate("artikel.plv");
    const ToolRun r = cli({"print", file, "--printer", "Gibt es nicht"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.err).trimmed(),
              "Drucker \"Gibt es nicht\" ist nicht installiert.");
    EXPECT_TRUE(printed().isEmpty());
}

// The command's arguments and its PDF output, without a printer server.
class PrintCliTest : public testing::StoreTest {
  protected:
    ToolRun cli(const QStringList& args) {
        return runWithEnv(kCli, args, QProcessEnvironment::systemEnvironment());
    }
};

TEST_F(PrintCliTest, PrintsTheRangeOfSheetsIntoAPdfFileAndRefusesBadArguments) {
    newLabel(30000, 15000);
    ctx.pageDat().across = 2;
    tItemDat& d = ctx.itemDat();
    d = tItemDat{};
    d.action = acExpression;
    d.text = "nr";
    d.fname = "Arial";
    d.fsize = 10;
    d.sizex = 20000;
    d.sizey = 2500;
    ASSERT_TRUE(store().AppendItem());
    ASSERT_TRUE(store().SaveTemplate(path("nr.plv")));
    store().NewTemplate();
    ASSERT_TRUE(store().SaveTemplate(path("leer.plv")));
    writeFile("zehn.csv", "nr\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    const QString pdf = path("bogen.pdf");
    struct Case {
        QStringList args;
        int exitCode;
        const char* output;  // in stdout on success, in stderr otherwise
        int pages;           // of the PDF written, 0 for none
    } cases[] = {
        {{"print", path("nr.plv"), "--out", pdf}, 0, "1 Bogen gedruckt", 1},
        {{"print", path("nr.plv"), "--out", pdf, "--data", path("zehn.csv"), "--pages", "2-3"},
         0,
         "2 Bögen gedruckt",
         2},
        {{"print", path("nr.plv"), "--out", pdf, "--data", path("zehn.csv"), "--pages", "6"},
         1,
         "Nichts gedruckt",
         0},
        {{"print", path("leer.plv"), "--out", pdf}, 1, "Nichts gedruckt", 0},
        {{"print", path("fehlt.plv"), "--out", pdf}, 1, "kann nicht geladen werden", 0},
        {{"print", path("nr.plv"), "--out", pdf, "--pages", "3-2"}, 2, "--pages", 0},
        {{"print", path("nr.plv"), "--out", pdf, "--pages", "0"}, 2, "--pages", 0},
        {{"print", path("nr.plv"), "--out", path("bogen.png")}, 2, "keine .pdf-Datei", 0},
        {{"print", path("nr.plv"), "--out", pdf, "--printer", "x"}, 2, "schließen einander aus", 0},
        {{"print", path("nr.plv"), "--gibts"}, 2, "unbekannte Option", 0},
        {{"print", "--help"}, 0, "--doc-name", 0},
    };
    for (const Case& c : cases) {
        QFile::remove(pdf);
        const ToolRun r = cli(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << what << ": " << r.err.toStdString();
        const QByteArray& text = c.exitCode == 0 ? r.out : r.err;
        EXPECT_TRUE(QString::fromUtf8(text).contains(QString::fromUtf8(c.output)))
            << what << ": " << text.toStdString();
        if (c.pages == 0) continue;
        const QString info = QString::fromUtf8(
            runWithEnv("pdfinfo", {pdf}, QProcessEnvironment::systemEnvironment()).out);
        EXPECT_TRUE(info.contains(QStringLiteral("Pages:           %1\n").arg(c.pages)))
            << what << ": " << info.toStdString();
        EXPECT_TRUE(info.contains("Title:           Plenvo")) << info.toStdString();
    }
}

}  // namespace
}  // namespace plenvo
