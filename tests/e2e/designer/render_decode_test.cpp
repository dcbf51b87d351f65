// Labels drawn by `plenvo-cli render` read back by a real barcode decoder (zbarimg): every
// symbology in all four orientations, with and without a generated check digit, at 300 and 600 dpi,
// and a sheet filled from a CSV file written as PDF.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "cli_run.h"
#include "designer/model/store_fixture.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"

namespace plenvo {
namespace {

using testing::runProgram;

// Runs a program from the PATH and gives its standard output.
QByteArray runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    return p.readAllStandardOutput();
}

using Found = std::vector<std::string>;

// What the decoder found, one "TYPE:data" a symbol, sorted.
Found decode(const QString& image) {
    QStringList lines =
        QString::fromUtf8(runTool("zbarimg", {"-q", image})).split('\n', Qt::SkipEmptyParts);
    lines.sort();
    Found found;
    for (const QString& l : lines)
        found.push_back(l.toStdString());
    return found;
}

struct Symbol {
    int type;
    const char* value;  // the element's expression, which stands for itself without records
    int len, fwidth, ratio;
    double lengthInch;  // along the code, for the layout
};

class RenderDecodeTest : public testing::StoreTest {
  protected:
    // One element per symbol in a box 0.8 inch from the next: one above the other when the
    // code runs across the label, side by side when it runs up or down; the anchor is the
    // box's corner where the code starts.
    QString writeTemplate(const QString& name, const QVector<Symbol>& symbols, int orient,
                          bool check) {
        const bool upright = orient % 2;
        newLabel(upright ? 35000 : 20000, upright ? 20000 : 35000);
        for (int i = 0; i < symbols.size(); ++i) {
            const Symbol& s = symbols[i];
            tItemDat& d = ctx.itemDat();
            d = tItemDat{};
            d.action = acBarcode;
            d.text = s.value;
            d.setBarcodeType(s.type);
            d.len = static_cast<std::int16_t>(s.len);
            d.fwidth = static_cast<std::int16_t>(s.fwidth);
            d.fsize = s.ratio;
            d.flags = check ? flag::kBarcodeCheck : 0;
            d.orient = static_cast<std::uint8_t>(orient);
            const double width = upright ? 0.5 : s.lengthInch;
            const double height = upright ? s.lengthInch : 0.5;
            const double left = upright ? 0.3 + 0.8 * i : 0.3;
            const double top = upright ? 0.3 : 0.3 + 0.8 * i;
            d.setPosxInch(orient >= 2 ? left + width : left);
            d.setPosyInch(orient == 1 || orient == 2 ? top + height : top);
            d.setSizexInch(width);
            d.setSizeyInch(height);
            EXPECT_TRUE(store().AppendItem());
        }
        EXPECT_TRUE(store().SaveTemplate(path(name)));
        return path(name);
    }
};

TEST_F(RenderDecodeTest, EverySymbologyDecodesInEveryOrientationAtBothResolutions) {
    const QVector<Symbol> plain = {
        {bcInterleaved25, "1234567895", 10, 100, 25, 0.9},
        {bcEan8, "55123457", 8, 130, 0, 0.87},
        {bcEan13, "5901234123457", 13, 130, 0, 1.24},
        {bcCode39, "plv-42", 6, 100, 30, 1.27},
    };
    const QVector<Symbol> withCheck = {
        {bcInterleaved25, "987654321", 10, 100, 25, 0.9},
        {bcEan8, "4012345", 8, 130, 0, 0.87},
        {bcEan13, "590123412345", 13, 130, 0, 1.24},
        {bcCode39, "plv-42", 6, 100, 30, 1.27},
    };
    const Found expectPlain = {"CODE-39:PLV-42", "EAN-13:5901234123457", "EAN-8:55123457",
                               "I2/5:1234567895"};
    const Found expectCheck = {"CODE-39:PLV-42", "EAN-13:5901234123457", "EAN-8:40123455",
                               "I2/5:9876543215"};
    for (int orient : {0, 1, 2, 3}) {
        for (bool check : {false, true}) {
            const QString name = QStringLiteral("o%1c%2").arg(orient).arg(check);
            const QString file =
                writeTemplate(name + ".plv", check ? withCheck : plain, orient, check);
            for (int dpi : {300, 600}) {
                const QString png = path(QStringLiteral("%1-%2.png").arg(name).arg(dpi));
                const auto r = runProgram(
                    "plenvo-cli", {"render", file, "--out", png, "--dpi", QString::number(dpi)});
                ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
                EXPECT_EQ(decode(png), check ? expectCheck : expectPlain)
                    << name.toStdString() << " at " << dpi << " dpi";
            }
        }
    }
}

TEST_F(RenderDecodeTest, SheetFromCsvRecordsAsPdf) {
    newLabel(20000, 12000);
    ctx.pageDat().across = 2;
    ctx.pageDat().down = 2;
    ctx.pageDat().hgap = 2000;
    ctx.pageDat().setLmarginInch(0.5);  // the sheet starts at the first label all the same
    addExpression("artikel.artikelnr", 10, QRectF(0.2, 0.1, 1.5, 0.2));
    addEan13("artikel.ean", QRectF(0.3, 0.4, 1.24, 0.5));
    ASSERT_TRUE(store().SaveTemplate(path("csv.plv")));
    // Windows-1252, with check digits left off: the template computes them.
    writeFile("daten.csv",
              "artikelnr,ean\n\"A\xC4-1\",590123412345\nA-2,400638133393\nA-3,"
              "4012345678\n");

    const auto r =
        runProgram("plenvo-cli", {"render", path("csv.plv"), "--out", path("bogen.pdf"), "--sheet",
                                  "--dpi", "300", "--data", path("daten.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = QString::fromUtf8(runTool("pdftotext", {path("bogen.pdf"), "-"}));
    EXPECT_TRUE(text.contains(QString::fromUtf8("A\xC3\x84-1"))) << text.toStdString();
    EXPECT_TRUE(text.contains("A-3"));
    runTool("pdftoppm", {"-r", "300", "-png", "-singlefile", path("bogen.pdf"), path("bogen")});
    EXPECT_EQ(decode(path("bogen.png")),
              (Found{"EAN-13:0040123456780", "EAN-13:4006381333931", "EAN-13:5901234123457"}));
}

TEST_F(RenderDecodeTest, RefusesWhatItCannotRender) {
    // A label of the largest size a file can hold, 32 across and down: the image it would need
    // is refused with its size, before anything is allocated.
    newLabel(INT32_MAX, 20000);
    ctx.pageDat().across = ctx.pageDat().down = 32;
    ctx.pageDat().hgap = INT32_MAX;
    ASSERT_TRUE(store().SaveTemplate(path("riesig.plv")));
    newLabel();
    ASSERT_TRUE(store().SaveTemplate(path("leer.plv")));
    writeFile("kaputt.csv", "a,b\n\"offen\n");
    writeFile("nur-kopf.csv", "a,b\n");
    struct Case {
        QStringList args;
        int exitCode;
        const char* stderrHas;
    } cases[] = {
        {{"render", path("fehlt.plv"), "--out", path("x.png")}, 1, "kann nicht geladen werden"},
        {{"render", path("leer.plv"), "--out", path("x.png"), "--data", path("kaputt.csv")},
         1,
         "Zeile 2"},
        {{"render", path("leer.plv"), "--out", path("x.png"), "--data", path("nur-kopf.csv")},
         1,
         "keine Datensätze"},
        {{"render", path("leer.plv")}, 2, "--out"},
        {{"render", path("leer.plv"), "--out", path("x.gif")}, 2, "weder .png noch .pdf"},
        {{"render", path("leer.plv"), "--out", path("x.png"), "--dpi", "0"}, 2, "--dpi"},
        {{"render", path("leer.plv"), "--out", path("x.png"), "--zoom"}, 2, "--zoom"},
        {{"render", path("leer.plv"), "--out", path("x.png"), "--gibts"}, 2, "unbekannte Option"},
        {{"render", path("leer.plv"), "--out", path("x.png")}, 0, ""},
        {{"render", path("riesig.plv"), "--out", path("x.png")},
         1,
         "Das Bild (214748.4 x 2.0 Zoll bei 300 dpi, 64424509 x 600 Pixel) ist zu groß."},
        {{"render", path("riesig.plv"), "--out", path("x.png"), "--sheet", "--dpi", "600"},
         1,
         "(13529147.0 x 64.0 Zoll bei 600 dpi, 8117488186 x 38400 Pixel)"},
        {{"render", "--help"}, 0, ""},
    };
    for (const Case& c : cases) {
        const auto r = runProgram("plenvo-cli", c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.stderrHas)))
            << r.err.toStdString();
    }
}

}  // namespace
}  // namespace plenvo
