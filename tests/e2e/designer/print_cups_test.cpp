// Printing on a real printer: `plenvo-cli print` on a PDF printer of a private CUPS server on
// loopback. The job must arrive titled with the print document name, one page per sheet, with
// barcodes a real decoder (zbarimg) reads; a template's stored printer settings (paper size and
// orientation from its device-mode block) must reach the printed pages, and a template whose
// printer is missing must warn once and print on the current printer in its own orientation.
// Without root or CUPS the tests are skipped, with the reason.
#include "print_fixture.h"

#include "designer/model/device_mode.h"

namespace plenvo {
namespace {

using testing::kCli;
using testing::kPrinter;
using testing::runWithEnv;
using testing::ToolRun;

using PrintCupsTest = testing::CupsPrintFixture;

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

// The second demo label's codes of modules (a GS1-128 and a QR code on each of the 24 labels),
// printed on the PDF printer, read back from the printed page.
TEST_F(PrintCupsTest, CodesOfModulesReadBackFromThePrintedPage) {
    const QString file = path("codes.plv");
    ASSERT_EQ(cli({"sample", file, "--codes"}).exitCode, 0);
    const ToolRun r = cli({"print", file, "--printer", kPrinter});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(cups.waitForJobs()) << cups.errorLog().toStdString();
    const QStringList pdfs = printed();
    ASSERT_EQ(pdfs.size(), 1) << cups.errorLog().toStdString();
    QStringList found = decodePage(pdfs[0], 1);
    // zbarimg reports a linear code's data once however often the page holds it; every QR code
    // on its own.
    EXPECT_EQ(found.count("QR-Code:https://zedor.example/artikel"), 24);
    found.removeDuplicates();
    EXPECT_EQ(found, QStringList({"CODE-128:010400638133393115271231",
                                  "QR-Code:https://zedor.example/artikel"}));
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
    // No printer server answers: no printer is installed.
    ToolRun cli(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CUPS_SERVER", path("kein-server.sock"));
        return runWithEnv(kCli, args, env);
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
        {{"print", path("nr.plv")}, 1, "Kein Drucker eingerichtet", 0},
        {{"print", path("nr.plv"), "--out", pdf, "--data", path("artikel.dbf")},
         1,
         "artikel.dbf",
         0},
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

TEST_F(PrintCliTest, ShowsItsProgressOnlyOnATerminal) {
    newLabel(30000, 15000);
    tItemDat& d = ctx.itemDat();
    d = tItemDat{};
    d.action = acStaticText;
    d.text = "Etikett";
    ASSERT_TRUE(store().AppendItem());
    ASSERT_TRUE(store().SaveTemplate(path("t.plv")));
    writeFile("drei.csv", "nr\n1\n2\n3\n");
    const QStringList args = {"print",          path("t.plv"), "--data",
                              path("drei.csv"), "--out",       path("t.pdf")};
    EXPECT_FALSE(cli(args).err.contains("wird gedruckt"));
    if (QStandardPaths::findExecutable("script").isEmpty()) GTEST_SKIP() << "no script(1)";
    // script(1) gives the program a terminal; its output is what the terminal showed.
    QStringList quoted;
    for (const QString& a : QStringList{kCli} + args)
        quoted << "'" + a + "'";
    const ToolRun r = runWithEnv("script", {"-qec", quoted.join(' '), "/dev/null"},
                                 QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("\rBogen 3 wird gedruckt ...")) << r.out.toStdString();
}

}  // namespace
}  // namespace plenvo
