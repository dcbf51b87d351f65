// The batch printer `plenvo-cli print` on data files: a DBF stock table through the table
// engine (expressions per record, a FOR condition choosing the records) and a CSV file, into a
// PDF file whose pages are counted and whose barcodes zbarimg reads back; the refusals of data
// that cannot be used.
#include <gtest/gtest.h>

#include "cups_server.h"
#include "designer/model/store_fixture.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "tests/support/installation_tables.h"
#include "xbase/session/session.h"
#include "xbase/table/field_list.h"

namespace plenvo {
namespace {

using testing::runWithEnv;
using testing::ToolRun;

// BUILD_BIN_DIR has to be a string literal set by the build, because the path is formed by joining
// adjacent literals.
const QString kCli = QStringLiteral(BUILD_BIN_DIR "/plenvo-cli");

// Fixture for runs of the built program: SetUp saves a template, a test writes a data file beside
// it, cli() prints both into a PDF, and pages(), symbols() and text() read that PDF with outside
// tools. The printing happens in another process, so a test sees only exit code, output and file.
// pdfinfo, pdftoppm, pdftotext and zbarimg have to be on the PATH.
class BatchPrintTest : public testing::StoreTest {
  protected:
    // 3 × 2 labels of 2.5 × 1.5 inch: the article number and the EAN-13 of the record.
    void SetUp() override {
        // 10000 units make an inch: 25000 × 15000 is the 2.5 × 1.5 inch label.
        newLabel(25000, 15000);
        ctx.pageDat().across = 3;
        ctx.pageDat().down = 2;
        // Without gaps the three columns need 0.3 + 3 × 2.5 = 7.8 inch, less than the 8.27 inch of
        // A4, so all six positions lie on the paper and the tests can count six records a sheet.
        ctx.pageDat().setTmarginInch(0.5);
        ctx.pageDat().setLmarginInch(0.3);
        // One column is named with its alias, the other without. STR pads to six characters, so
        // record 1 gives "A-1", a blank and "  1.99"; the CSV file of the single record test
        // repeats this text with its three blanks.
        addExpression("TRIM(prolag.artikelnr) + ' ' + STR(vkpreis, 6, 2)", 9,
                      QRectF(0.1, 0.1, 2.2, 0.2));
        // An EAN-13 is 95 modules wide: at 0.013 inch each that makes 1.235 inch, or 2.6 pixels a
        // module in the 200 dpi image of symbols().
        addEan13("eancode", QRectF(0.3, 0.4, 95 * 0.013, 0.8), false);
        ASSERT_TRUE(store().SaveTemplate(path("LAGER.PLV")));
    }
    // CUPS is pointed at a socket that no test creates, so the result does not depend on the
    // printers set up on the machine.
    ToolRun cli(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CUPS_SERVER", path("kein-server.sock"));
        return runWithEnv(kCli, args, env);
    }
    // Exit code and stderr are dropped, so a failing tool shows only as missing output: pages()
    // then gives 0 and symbols() an empty list.
    QString tool(const QString& program, const QStringList& args) {
        return QString::fromUtf8(
            runWithEnv(program, args, QProcessEnvironment::systemEnvironment()).out);
    }
    // Takes the number from pdfinfo's line "Pages:   2" by skipping the six characters of the
    // label. Without such a line, as for a PDF that does not exist, the result is 0, which no test
    // expects.
    int pages(const QString& pdf) {
        for (const QString& line : tool("pdfinfo", {pdf}).split('\n')) {
            if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
        }
        return 0;
    }
    // The EAN-13s zbarimg reads on one page, sorted.
    QStringList symbols(const QString& pdf, int page) {
        // The name has no extension because pdftoppm adds ".png" itself; zbarimg below gets the
        // full name. With -f and -l both set to the page, -singlefile writes just this image, and
        // a later call for the same page number overwrites it.
        const QString png = path(QStringLiteral("seite%1").arg(page));
        tool("pdftoppm", {"-r", "200", "-png", "-singlefile", "-f", QString::number(page), "-l",
                          QString::number(page), pdf, png});
        // zbarimg prints one line "type:value" per symbol, in an order that need not be that of
        // the labels. Sorting makes the list comparable, so the tests check which records are on a
        // page, not where they stand.
        QStringList found = tool("zbarimg", {"-q", png + ".png"}).split('\n', Qt::SkipEmptyParts);
        found.sort();
        return found;
    }
    // The "-" sends the text to stdout. pdftotext ends each page with a form feed, by which a test
    // can split the result into sheets.
    QString text(const QString& pdf) { return tool("pdftotext", {"-layout", pdf, "-"}); }
    // Has to be sorted as symbols() sorts, by the text of the code, since that order need not
    // follow the record numbers.
    static QStringList eans(std::initializer_list<int> records) {
        QStringList out;
        for (int n : records)
            out << "EAN-13:" + QString::fromStdString(samples::stockEan(n));
        out.sort();
        return out;
    }
};

TEST_F(BatchPrintTest, PrintsTheRecordsOfAStockTableChosenByACondition) {
    samples::writeStockTable(QFile::encodeName(path("prolag.dbf")).toStdString(), 20, {4});
    const QString pdf = path("lager.pdf");
    // Branch 002 holds the even records; 4 is deleted: 2, 6, 8, ..., 20 are nine labels.
    const ToolRun r = cli({"print", path("LAGER.PLV"), "--data", path("prolag.dbf"), "--for",
                           "filiale = '002'", "--out", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("2 Bögen gedruckt")) << r.out.toStdString();
    // Nine labels on sheets of six positions make one full sheet and one with three labels; the
    // skipped records leave no empty positions between them.
    ASSERT_EQ(pages(pdf), 2);
    EXPECT_EQ(symbols(pdf, 1), eans({2, 6, 8, 10, 12, 14}));
    EXPECT_EQ(symbols(pdf, 2), eans({16, 18, 20}));
}

TEST_F(BatchPrintTest, ASingleRecordIsPrinted) {
    samples::writeStockTable(QFile::encodeName(path("prolag.dbf")).toStdString(), 1);
    // The CSV file names its columns by the template's expressions.
    writeFile("eins.csv",
              QByteArray("\"TRIM(prolag.artikelnr) + ' ' + STR(vkpreis, 6, 2)\",eancode\n"
                         "A-1   1.99,") +
                  samples::stockEan(1).c_str() + "\n");
    // The table has its expressions evaluated, while the CSV file brings the finished texts in
    // columns named like the expressions; the first name is quoted there because it contains
    // commas. Both have to give the same single label on one page.
    for (const QString& data : {path("prolag.dbf"), path("eins.csv")}) {
        const QString pdf = path("eins.pdf");
        const ToolRun r = cli({"print", path("LAGER.PLV"), "--data", data, "--out", pdf});
        ASSERT_EQ(r.exitCode, 0) << data.toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(pages(pdf), 1) << data.toStdString();
        EXPECT_EQ(symbols(pdf, 1), eans({1})) << data.toStdString();
    }
}

TEST_F(BatchPrintTest, RefusesDataItCannotUse) {
    // 30 records reach past record 25: with six labels a sheet, records 1 to 24 fill four sheets
    // and 25 would begin the fifth.
    samples::writeStockTable(QFile::encodeName(path("prolag.dbf")).toStdString(), 30);
    writeFile("daten.csv", QByteArray("eancode\n") + samples::stockEan(1).c_str() + "\n");
    const QString pdf = path("nichts.pdf");
    // Exit code 1 stands for data or a condition that cannot be used, 2 for arguments that do not
    // go together, here --for without --data. The conditions fail in turn as incomplete, as a
    // number instead of a truth value, and by a division by zero: record 1 gives 1 / 24, record 25
    // gives 1 / 0.
    struct Case {
        QStringList args;
        int exitCode;
        const char* reason;
    } cases[] = {
        {{"--data", path("prolag.dbf"), "--for", "filiale ="}, 1, "prolag.dbf"},
        {{"--data", path("prolag.dbf"), "--for", "vkpreis"}, 1, "prolag.dbf"},
        {{"--data", path("daten.csv"), "--for", "filiale = '001'"}, 1, "DBF-Tabellen"},
        {{"--for", "filiale = '001'"}, 2, "--for"},
        {{"--data", path("fehlt.dbf")}, 1, "fehlt.dbf"},
        // Fails on record 25, on the fifth sheet: the sheets so far are printed, the reason told.
        {{"--data", path("prolag.dbf"), "--for", "1 / (25 - VAL(identnr)) <> 0"}, 1, "prolag.dbf"},
    };
    // All cases write to the same PDF, and the page count after the loop belongs to the last one,
    // so the case that fails on record 25 has to stay at the end.
    for (const Case& c : cases) {
        const ToolRun r = cli(QStringList{"print", path("LAGER.PLV"), "--out", pdf} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.reason))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    // The condition that failed on record 25 left the four sheets before it printed.
    EXPECT_EQ(pages(pdf), 4);
}

// A template written for the table `artikel`: article number, price and EAN-13 by alias.
class AliasTemplateTest : public BatchPrintTest {
  protected:
    // Replaces the SetUp of BatchPrintTest without calling it: tests of this fixture have
    // ARTIKEL.PLV but no LAGER.PLV.
    void SetUp() override {
        newLabel(25000, 15000);
        ctx.pageDat().across = 3;
        ctx.pageDat().down = 2;
        addExpression("artikel.artikelnr", 9, QRectF(0.1, 0.05, 2.2, 0.2));
        addExpression("artikel.vkpreis", 9, QRectF(0.1, 0.25, 2.2, 0.2));
        addEan13("artikel.eancode", QRectF(0.3, 0.5, 95 * 0.013, 0.8), false);
        ASSERT_TRUE(store().SaveTemplate(path("ARTIKEL.PLV")));
    }
    // Every call writes to a.pdf, so a test that expects no file must not have an earlier one left
    // there. LC_ALL overrides the other locale settings; with C, a decimal comma in the output
    // cannot come from the locale.
    ToolRun print(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CUPS_SERVER", path("kein-server.sock"));
        env.insert("LC_ALL", "C");
        return runWithEnv(
            kCli, QStringList{"print", path("ARTIKEL.PLV"), "--out", path("a.pdf")} + args, env);
    }
};

TEST_F(AliasTemplateTest, ATableUnderAnotherNamePrintsItsValuesWithTheGermanDecimalComma) {
    // The template names `artikel`, the table is lager.dbf; the locale is C.
    samples::writeStockTable(QFile::encodeName(path("lager.dbf")).toStdString(), 2);
    const ToolRun r = print({"--data", path("lager.dbf")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString printed = text(path("a.pdf"));
    for (const char* value : {"A-1", "1,99", "A-2", "2,99"})
        EXPECT_TRUE(printed.contains(value)) << value << " in " << printed.toStdString();
    // A column without data is printed as its own expression, as the run with --allow-missing
    // shows; finding no "artikel." means that the alias was resolved to the table lager.dbf.
    EXPECT_FALSE(printed.contains("artikel.")) << printed.toStdString();
    EXPECT_FALSE(printed.contains("1.99")) << printed.toStdString();
    EXPECT_EQ(symbols(path("a.pdf"), 1), eans({1, 2}));
}

TEST_F(BatchPrintTest, PositionsOffThePaperAreNotPrintedAndTheFitIsTold) {
    // 3 × 2 labels of 100 × 30 mm: on A4 only two columns lie on the paper.
    newLabel(inchToUnits(100 / 25.4), inchToUnits(30 / 25.4));
    // Three columns need 300 mm, but A4 is 210 mm wide, so the third column falls off; both rows
    // of 30 mm fit. That leaves 2 × 2 = 4 of the 6 positions.
    ctx.pageDat().across = 3;
    ctx.pageDat().down = 2;
    // The CSV file names this column just "artikelnr"; the alias in the template does not keep it
    // from being found.
    addExpression("artikel.artikelnr", 12, QRectF(0.2, 0.2, 3.0, 0.3));
    ASSERT_TRUE(store().SaveTemplate(path("BREIT.PLV")));
    QByteArray csv = "artikelnr\n";
    for (int n = 1; n <= 6; ++n)
        csv += "A-" + QByteArray::number(n) + "\n";
    writeFile("sechs.csv", csv);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", path("kein-server.sock"));
    // The German paper locale stands for A4, on which the expected size and the count of columns
    // rest.
    env.insert("LC_PAPER", "de_DE.UTF-8");
    const ToolRun r = runWithEnv(
        kCli, {"print", path("BREIT.PLV"), "--data", path("sechs.csv"), "--out", path("b.pdf")},
        env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("210 x 297 mm")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("2 von 3 Etiketten nebeneinander")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("4 von 6 Positionen")) << r.err.toStdString();
    // Four records a sheet, none lost: on the first, A-5 and A-6 on the second.
    ASSERT_EQ(pages(path("b.pdf")), 2);
    // The form feed after the last page leaves an empty last part, so two pages split into three
    // parts; hence the check for at least two.
    const QStringList sheets = text(path("b.pdf")).split('\f');
    ASSERT_GE(sheets.size(), 2);
    for (const char* n : {"A-1", "A-2", "A-3", "A-4"})
        EXPECT_TRUE(sheets[0].contains(n)) << n << " in " << sheets[0].toStdString();
    for (const char* n : {"A-5", "A-6"})
        EXPECT_TRUE(sheets[1].contains(n)) << n << " in " << sheets[1].toStdString();
}

// Uses the table and the expected values of the print test above, so both commands have to resolve
// the alias and write the decimal comma alike.
TEST_F(AliasTemplateTest, RenderTakesATableAsPrintDoes) {
    samples::writeStockTable(QFile::encodeName(path("lager.dbf")).toStdString(), 2);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    const ToolRun r = runWithEnv(kCli,
                                 {"render", path("ARTIKEL.PLV"), "--sheet", "--data",
                                  path("lager.dbf"), "--out", path("bogen.pdf")},
                                 env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString drawn = text(path("bogen.pdf"));
    for (const char* value : {"A-1", "1,99", "A-2", "2,99"})
        EXPECT_TRUE(drawn.contains(value)) << value << " in " << drawn.toStdString();
}

TEST_F(AliasTemplateTest, AColumnTheTemplateUsesMustBeInTheData) {
    // This file is separated by semicolons where others here use commas; the refusal has to list
    // two columns, which shows that the separator was recognised.
    writeFile("ohne-preis.csv",
              QByteArray("artikelnr;eancode\nA-1;") + samples::stockEan(1).c_str() + "\n");
    const ToolRun refused = print({"--data", path("ohne-preis.csv")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("\"artikel.vkpreis\"")) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("Spalten: artikelnr, eancode")) << refused.err.toStdString();
    // Holds only because this is the first run of the test: the refusal has to come before the
    // output file is created.
    EXPECT_FALSE(QFile::exists(path("a.pdf")));

    const ToolRun allowed = print({"--data", path("ohne-preis.csv"), "--allow-missing"});
    ASSERT_EQ(allowed.exitCode, 0) << allowed.err.toStdString();
    // The missing price appears as the text of its expression, while the barcode, whose column
    // exists, is printed as usual.
    EXPECT_TRUE(text(path("a.pdf")).contains("artikel.vkpreis"));
    EXPECT_EQ(symbols(path("a.pdf"), 1), eans({1}));

    // A DBF table lacking the column: the engine's reason and the table's columns.
    const std::string shortTable = QFile::encodeName(path("kurz.dbf")).toStdString();
    xbase::PosixFileSystem fs;
    xbase::Table::create(fs, shortTable, xbase::parseFieldList("artikelnr C(18), eancode C(13)"),
                         {}, true);
    {
        // The block ends the session, and with it the exclusive use of the table, before the
        // program opens the same file.
        xbase::Session session;
        session.use(shortTable, {}, xbase::Access::Exclusive)
            .append({{"eancode", xbase::Value::character(samples::stockEan(1))}});
    }
    const ToolRun table = print({"--data", path("kurz.dbf")});
    EXPECT_EQ(table.exitCode, 1);
    EXPECT_TRUE(table.err.contains("\"artikel.vkpreis\"")) << table.err.toStdString();
    EXPECT_TRUE(table.err.contains("artikelnr, eancode")) << table.err.toStdString();
}

TEST_F(AliasTemplateTest, BarcodeValuesThatDoNotEncodeAreToldWithTheirRecordNumber) {
    const QByteArray good = samples::stockEan(1).c_str();
    writeFile("codes.csv", "artikelnr,vkpreis,eancode\nA-1,1,\"" + good +
                               "\"\nA-2,2,40063813339A1\n"
                               "A-3,3,400638133393\nA-4,4,4006381333932\n");
    // Record numbers count the data lines without the header. The last value fails on its check
    // digit alone: the weighted sum of 400638133393 is 89, so the 13th digit has to be 1, not 2.
    const ToolRun told = print({"--data", path("codes.csv")});
    ASSERT_EQ(told.exitCode, 0) << told.err.toStdString();
    for (const char* line : {"Datensatz 2: Barcode \"artikel.eancode\" mit Wert \"40063813339A1\" "
                             "enthält andere Zeichen als Ziffern",
                             "Datensatz 3: Barcode \"artikel.eancode\" mit Wert \"400638133393\" "
                             "hat 12 Ziffern statt 13",
                             "Datensatz 4: Barcode \"artikel.eancode\" mit Wert \"4006381333932\" "
                             "hat eine falsche Prüfziffer"}) {
        EXPECT_TRUE(told.err.contains(line)) << line << " in " << told.err.toStdString();
    }
    EXPECT_FALSE(told.err.contains("Datensatz 1:")) << told.err.toStdString();
    // Removes the file of the first run; otherwise the last check would find it and say nothing
    // about the strict run.
    QFile::remove(path("a.pdf"));

    const ToolRun strict = print({"--data", path("codes.csv"), "--strict"});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_TRUE(strict.err.contains("Datensatz 2:")) << strict.err.toStdString();
    EXPECT_TRUE(strict.err.contains("--strict")) << strict.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("a.pdf")));
}

// Codes of modules in a batch: UTF-8 values from a CSV file (a QR code with umlauts reads back),
// and values a type cannot encode told with their record numbers before the first sheet.
TEST_F(BatchPrintTest, CodesOfModulesFromCsvRecordsAndTheValuesTheyCannotEncode) {
    // With one label a sheet, page n belongs to record n, so symbols() can look at a single
    // record.
    newLabel(25000, 15000);
    ctx.pageDat().across = 1;
    ctx.pageDat().down = 1;
    // Fills the context's item record in place and appends it to the template. The record is reset
    // first so that nothing of the previous item carries over. The ASSERT inside leaves only the
    // lambda, not the test.
    const auto add = [&](int type, const QString& expression, int option, const QRectF& box) {
        tItemDat& d = ctx.itemDat();
        d = tItemDat{};
        d.action = acBarcode;
        d.text = expression;
        d.setBarcodeType(type);
        // For these codes the option of the type travels in fsize, which holds the font size of a
        // text item.
        d.fsize = option;
        d.fwidth = 100;
        d.setPosxInch(box.x());
        d.setPosyInch(box.y());
        d.setSizexInch(box.width());
        d.setSizeyInch(box.height());
        ASSERT_TRUE(store().AppendItem());
    };
    add(bcGs1_128, "gs1", 0, QRectF(0.1, 0.1, 2.2, 0.5));
    add(bcQrCode, "url", 4, QRectF(0.1, 0.7, 0.7, 0.7));
    ASSERT_TRUE(store().SaveTemplate(path("codes.plv")));
    // Record 1 is good, record 2 has a wrong check digit in its GS1 number, and record 3 has a URL
    // of 1274 bytes, one more than the 1273 a QR code takes at its highest error correction.
    writeFile("codes.csv",
              "gs1;url\n"
              "[01]04006381333931[10]L-7;Grüße aus Köln\n"
              "[01]04006381333932;https://zedor.example\n"
              "[01]04006381333931;" +
                  QByteArray(1274, 'x') + "\n");
    const ToolRun told =
        cli({"print", path("codes.plv"), "--data", path("codes.csv"), "--out", path("codes.pdf")});
    ASSERT_EQ(told.exitCode, 0) << told.err.toStdString();
    EXPECT_TRUE(told.err.contains(
        "Datensatz 2: Barcode \"gs1\" mit Wert \"[01]04006381333932\" ist keine gültige "
        "GS1-Angabe (Datenbezeichner in eckigen Klammern)"))
        << told.err.toStdString();
    EXPECT_TRUE(told.err.contains("Datensatz 3: Barcode \"url\"")) << told.err.toStdString();
    EXPECT_TRUE(told.err.contains("ist zu lang für QR-Code"));
    EXPECT_FALSE(told.err.contains("Datensatz 1:")) << told.err.toStdString();
    // Records 2 and 3 are told but still printed, each with the code that can be encoded.
    EXPECT_EQ(pages(path("codes.pdf")), 3);
    // zbarimg reports a GS1-128 as CODE-128 and without the brackets: 01, the 14 digits, 10, then
    // L-7.
    EXPECT_EQ(symbols(path("codes.pdf"), 1),
              QStringList(
                  {"CODE-128:010400638133393110L-7", QString::fromUtf8("QR-Code:Grüße aus Köln")}));
    // A value the type cannot encode draws nothing.
    EXPECT_EQ(symbols(path("codes.pdf"), 3), QStringList({"CODE-128:0104006381333931"}));
}

}  // namespace
}  // namespace plenvo
