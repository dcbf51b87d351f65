// Barcodes drawn as modules (Code 128, GS1-128, QR code, DataMatrix, PDF417) rendered by
// `plenvo-cli render` and read back by real decoders: zbarimg for the codes it reads, ZXingReader
// for DataMatrix and PDF417, which zbarimg does not read. Every type in all four orientations at
// 300 and 600 dpi, from a PNG and from a PDF page rasterised by pdftoppm; contents with umlauts,
// GS1 data whose FNC1 separates a variable-length field, and the longest content each type's
// option allows (one character more is refused); the human-readable text, where it is on, read
// from the PDF by pdftotext.
#include <gtest/gtest.h>

#include <QProcess>
#include <string>

#include "cli_run.h"
#include "designer/model/store_fixture.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "designer/render/barcode_check.h"
#include "designer/render/module_symbol.h"
#include "designer/render/symbology.h"

namespace plenvo {
namespace {

using testing::runProgram;

enum class Reader { Zbar, ZXing };

// What a reader decodes from an image: the data of the one symbol it finds, as bytes.
std::string decode(Reader reader, const QString& image) {
    QProcess p;
    if (reader == Reader::Zbar) {
        p.start("zbarimg", {"-q", "--raw", image});
    } else {
        // Without -noscale this version fails an assertion on some large images.
        p.start("ZXingReader", {"-noscale", "-bytes", image});
    }
    EXPECT_TRUE(p.waitForFinished(120000));
    std::string out = p.readAllStandardOutput().toStdString();
    if (reader == Reader::Zbar && !out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The text of a PDF file, as pdftotext reads it.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Case {
    int type;
    int option;
    std::string content;  // UTF-8
    std::string decoded;  // the bytes the symbol carries: UTF-8 in a QR code, ISO 8859-1 in the
                          // others (their standard character set); FNC1 as the separator 0x1D
    Reader reader;
    int module;  // 1/10000 inch
};

class ModuleDecodeTest : public testing::StoreTest {
  protected:
    // A label with the one symbol at 0.2 inch from the corner where it starts, its box the
    // symbol's extent with quiet zones, bars 0.6 inch high for the linear codes.
    // The element's expression is the content itself unless `field` names a field of the data.
    QString writeTemplate(const QString& name, const Case& c, int orient, bool text,
                          const QString& field = {}) {
        const Symbology& s = *FindSymbology(c.type);
        const ModuleSymbol symbol = EncodeModules(*s.modules, c.option, c.content);
        EXPECT_TRUE(symbol.ok()) << symbol.error;
        const SymbolExtent e = ModuleExtent(symbol, unitsToInch(c.module), 0.6, text);
        const bool upright = orient % 2;
        const double width = upright ? e.across : e.along, height = upright ? e.along : e.across;
        newLabel(inchToUnits(width + 0.4), inchToUnits(height + 0.4));
        tItemDat& d = ctx.itemDat();
        d = tItemDat{};
        d.action = acBarcode;
        d.text = field.isEmpty() ? QString::fromStdString(c.content) : field;
        d.setBarcodeType(c.type);
        d.fsize = c.option;
        d.fwidth = static_cast<std::int16_t>(c.module);
        d.flags = text ? flag::kBarcodeText : 0;
        d.orient = static_cast<std::uint8_t>(orient);
        d.setPosxInch(orient >= 2 ? 0.2 + width : 0.2);
        d.setPosyInch(orient == 1 || orient == 2 ? 0.2 + height : 0.2);
        d.setSizexInch(width);
        d.setSizeyInch(height);
        EXPECT_TRUE(store().AppendItem());
        EXPECT_TRUE(store().SaveTemplate(path(name)));
        return path(name);
    }

    // Renders the template at `dpi` into a PNG, directly or through a PDF page, and decodes it.
    // With `data`, a CSV file whose one record has the values of the fields.
    std::string renderAndDecode(const QString& file, const Case& c, int dpi, bool viaPdf,
                                const QString& data = {}) {
        const QString base = file + QStringLiteral("-%1").arg(dpi);
        const QString out = base + (viaPdf ? ".pdf" : ".png");
        QStringList args = {"render", file, "--out", out, "--dpi", QString::number(dpi)};
        if (!data.isEmpty()) args << "--data" << data;
        const auto r = runProgram("plenvo-cli", args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        if (!viaPdf) return decode(c.reader, out);
        QProcess p;
        p.start("pdftoppm",
                {"-r", QString::number(dpi), "-png", "-singlefile", out, base + "-seite"});
        EXPECT_TRUE(p.waitForFinished(120000));
        return decode(c.reader, base + "-seite.png");
    }
};

const std::string kGs = "\x1d";

const Case kCases[] = {
    // zbarimg reads Code 128 but not its extended Latin-1 characters; ZXingReader reads those.
    {bcCode128, 0, "PLV-4711/0815 ab 12345678", "PLV-4711/0815 ab 12345678", Reader::Zbar, 100},
    {bcCode128, 0, "Zedor Märkte 4711-0815", "Zedor M\xE4rkte 4711-0815", Reader::ZXing, 100},
    {bcGs1_128, 0, "[01]04006381333931[10]AB-12[17]261231",
     "0104006381333931"
     "10AB-12" +
         kGs + "17261231",
     Reader::Zbar, 100},
    {bcQrCode, 2, "Grüße aus Köln: 3,99 €", "Grüße aus Köln: 3,99 €", Reader::Zbar, 150},
    {bcQrCode, 4, "https://zedor.example/artikel/4006381333931",
     "https://zedor.example/artikel/4006381333931", Reader::Zbar, 150},
    {bcDataMatrix, 0, "Prüfmuster 4006381333931",
     "Pr\xFC"
     "fmuster 4006381333931",
     Reader::ZXing, 150},
    {bcDataMatrix, 1, "Regal 7 Süd",
     "Regal 7 S\xFC"
     "d",
     Reader::ZXing, 150},
    {bcPdf417, 0, "Lagerort Süd, Regal 7, Fach 12",
     "Lagerort S\xFC"
     "d, Regal 7, Fach 12",
     Reader::ZXing, 100},
};

TEST_F(ModuleDecodeTest, EveryTypeDecodesInEveryOrientationAtBothResolutions) {
    int n = 0;
    for (const Case& c : kCases) {
        for (int orient : {0, 1, 2, 3}) {
            const QString file = writeTemplate(QStringLiteral("m%1-%2.plv").arg(n).arg(orient), c,
                                               orient, orient % 2 == 0);
            for (int dpi : {300, 600}) {
                EXPECT_EQ(renderAndDecode(file, c, dpi, false), c.decoded)
                    << c.content << " type " << c.type << " at " << orient * 90 << "° " << dpi
                    << " dpi";
            }
            EXPECT_EQ(renderAndDecode(file, c, 300, true), c.decoded)
                << c.content << " type " << c.type << " at " << orient * 90 << "° from PDF";
            if (orient == 0) {
                // The human-readable text is the PDF's text: GS1 shows its identifiers in
                // parentheses.
                const QString shown =
                    QString::fromStdString(c.content).replace('[', '(').replace(']', ')');
                EXPECT_TRUE(pdfText(file + "-300.pdf").contains(shown))
                    << c.content << ": " << pdfText(file + "-300.pdf").toStdString();
            }
        }
        ++n;
    }
}

// The longest content each type (and option) takes, read back whole; one character more is
// refused with the reason the dialog and the batch check show.
TEST_F(ModuleDecodeTest, TheLongestContentOfEachOptionDecodesAndOneMoreIsRefused) {
    const std::string gs1 = "[01]04006381333931[10]ABC[91]";
    const std::string gs1Data =
        "0104006381333931"
        "10ABC" +
        kGs + "91";
    struct Longest {
        int type, option;
        std::string prefix, decodedPrefix;
        char fill;
        int count;
        Reader reader;
        const char* refused;
    } cases[] = {
        {bcCode128, 0, "", "", 'x', 60, Reader::ZXing, "ist zu lang für Code 128"},
        {bcGs1_128, 0, gs1, gs1Data, '1', 88, Reader::Zbar, "ist zu lang für GS1-128"},
        {bcQrCode, 1, "", "", 'x', 2953, Reader::Zbar, "ist zu lang für QR-Code"},
        {bcQrCode, 2, "", "", 'x', 2331, Reader::Zbar, "ist zu lang für QR-Code"},
        {bcQrCode, 3, "", "", 'x', 1663, Reader::Zbar, "ist zu lang für QR-Code"},
        {bcQrCode, 4, "", "", 'x', 1273, Reader::Zbar, "ist zu lang für QR-Code"},
        {bcDataMatrix, 0, "", "", 'x', 2335, Reader::ZXing, "ist zu lang für DataMatrix"},
        {bcDataMatrix, 1, "", "", 'x', 72, Reader::ZXing, "ist zu lang für DataMatrix"},
        {bcPdf417, 0, "", "", 'x', 1725, Reader::ZXing, "ist zu lang für PDF417"},
    };
    int n = 0;
    for (const Longest& l : cases) {
        const std::string content =
            l.prefix + std::string(static_cast<std::size_t>(l.count), l.fill);
        const Case c{
            l.type,   l.option,
            content,  l.decodedPrefix + std::string(static_cast<std::size_t>(l.count), l.fill),
            l.reader, 100};
        // An element's expression holds at most 254 characters: the long value is a record's.
        const QString file =
            writeTemplate(QStringLiteral("lang%1.plv").arg(n), c, 0, false, "inhalt");
        const QString data = writeFile(QStringLiteral("lang%1.csv").arg(n++),
                                       QByteArray("inhalt\n") + content.c_str() + "\n");
        const std::string decoded = renderAndDecode(file, c, 300, false, data);
        EXPECT_EQ(decoded.size(), c.decoded.size()) << "type " << l.type << " option " << l.option;
        EXPECT_TRUE(decoded == c.decoded)
            << "type " << l.type << " option " << l.option << ": " << decoded.substr(0, 80);
        EXPECT_EQ(BarcodeProblem(l.type, 0, false, content + l.fill, l.option), l.refused)
            << "type " << l.type << " option " << l.option;
    }
}

}  // namespace
}  // namespace plenvo
