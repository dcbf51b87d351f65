#include "painter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <functional>

#include "barcode_encoder.h"
#include "designer/automation/automation_provider.h"
#include "designer/model/store_fixture.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "platform_color.h"

namespace plenvo {
namespace {

// Numbered records; logs which record every expression was asked for.
class CountingRecords : public AutomationProvider {
  public:
    explicit CountingRecords(int count) : count_(count) {}
    bool FireGetFirst() override { return ++firsts, (current = 1) <= count_; }
    bool FireGetNext() override { return ++nexts, ++current <= count_; }
    bool FireGetEof() override { return current >= count_; }
    QString FireGetExpr(const QString&) override {
        asked << current;
        return QStringLiteral("R%1").arg(current);
    }
    QString FireEditExpr(const QString& e) override { return e; }
    int firsts = 0, nexts = 0, current = 0;
    QList<int> asked;

  private:
    int count_;
};

bool isWhite(QRgb p) {
    return (p & 0xFFFFFF) == 0xFFFFFF;
}

// The bounding box of every pixel that is not white within `area` (the whole image if empty).
QRect inkBounds(const QImage& image, QRect area = {}) {
    if (area.isEmpty()) area = image.rect();
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!isWhite(image.pixel(x, y))) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

class PainterTest : public testing::StoreTest {
  protected:
    using Draw = std::function<void(tPainter&)>;

    // Draws into a white image of the given size at the given resolution; by default one label
    // at the image's origin, as the design surface draws it.
    QImage paint(int dpi, double widthInch, double heightInch, double zoom = 1.0,
                 const Draw& draw = {}) {
        QImage image(static_cast<int>(roundHalfEven(widthInch * dpi * zoom)),
                     static_cast<int>(roundHalfEven(heightInch * dpi * zoom)),
                     QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(roundHalfEven(dpi / 0.0254)));
        image.setDotsPerMeterY(image.dotsPerMeterX());
        image.fill(Qt::red);  // anything not drawn shows
        QPainter canvas(&image);
        tPainter painter(ctx);
        painter.Setup(canvas, zoom);
        EXPECT_EQ(painter.DpiX, dpi);
        if (draw) {
            draw(painter);
        } else {
            painter.ClearPage();
            ctx.dataConnect().GetFirst();
            painter.DrawLabel(0, 0);
        }
        return image;
    }

    tItemDat& element(int action, const QString& text, double x, double y) {
        tItemDat& d = ctx.itemDat();
        d = tItemDat{};
        d.action = static_cast<std::uint8_t>(action);
        d.text = text;
        d.setPosxInch(x);
        d.setPosyInch(y);
        return d;
    }
    void text(int action, const QString& value, double x, double y, const QString& font = {},
              int size = 0, int orient = 0, std::uint32_t color = 0, int style = 0) {
        tItemDat& d = element(action, value, x, y);
        d.fname = font;
        d.fsize = size;
        d.fcolor = color;
        d.fstyle = static_cast<std::uint8_t>(style);
        d.orient = static_cast<std::uint8_t>(orient);
        d.setSizexInch(1);
        d.setSizeyInch(0.3);
        ASSERT_TRUE(store().AppendItem());
    }
    void expression(const QString& value, double x, double y, double boxInch, int alignment) {
        tItemDat& d = element(acExpression, value, x, y);
        d.fname = "Liberation Mono";
        d.fsize = 14;
        d.setAlignment(alignment);
        d.setSizexInch(boxInch);
        d.setSizeyInch(0.3);
        ASSERT_TRUE(store().AppendItem());
    }
    void barcode(int type, const QString& value, double x, double y, int orient, int fwidth,
                 int ratio, int len, double heightInch) {
        tItemDat& d = element(acBarcode, value, x, y);
        d.setBarcodeType(type);
        d.orient = static_cast<std::uint8_t>(orient);
        d.fwidth = static_cast<std::int16_t>(fwidth);
        d.fsize = ratio;
        d.len = static_cast<std::int16_t>(len);
        (orient % 2 ? d.sizex : d.sizey) = inchToUnits(heightInch);
        ASSERT_TRUE(store().AppendItem());
    }
    // A sheet of `across` × 1 labels of 1 × 0.5 inch, each with one expression filling it.
    void sheetOfExpressions(int across) {
        newLabel(10000, 5000);
        ctx.pageDat().across = static_cast<std::uint8_t>(across);
        text(acExpression, "nr", 0.1, 0.1, "Arial", 20);
    }
    void useRecords(CountingRecords& records) { ctx.dataConnect().Use(records); }
};

TEST_F(PainterTest, LabelsSitAtMarginLessPrintableOffsetThenStepByLabelAndGap) {
    struct Case {
        double lmargin, offset;
        int column1, column2;  // left cut mark pixel at 100 dpi
    } cases[] = {
        {0.5, 0.25, 25, 235},  // X of column 2 = 0.25 + 2.1 inches
        {0.1, 0.25, 0, 210},   // a margin inside the unprintable edge: column 1 at the edge
        {0.5, 0.0, 50, 260},
    };
    for (const Case& c : cases) {
        newLabel(20000, 10000);
        tPageDat& page = ctx.pageDat();
        page.across = 2;
        page.hgap = 1000;
        page.setLmarginInch(c.lmargin);
        const QImage image = paint(100, 5, 1.2, 1.0, [&](tPainter& p) {
            p.OffsetX = c.offset;
            p.CutMarks = true;
            EXPECT_TRUE(p.DrawPage());
        });
        for (int left : {c.column1, c.column2}) {
            // The top-left arm: 0.06 inch = 6 pixels from the corner inwards.
            EXPECT_FALSE(isWhite(image.pixel(left, 0))) << c.lmargin << " at " << left;
            EXPECT_FALSE(isWhite(image.pixel(left + 5, 0))) << left;
            EXPECT_TRUE(isWhite(image.pixel(left + 6, 0))) << left;
            if (left > 0) {
                EXPECT_TRUE(isWhite(image.pixel(left - 1, 0))) << left;
            }
            // The top-right arm ends at the label's last pixel column.
            EXPECT_FALSE(isWhite(image.pixel(left + 199, 0))) << left;
            EXPECT_FALSE(isWhite(image.pixel(left + 199, 5))) << left;
            EXPECT_TRUE(isWhite(image.pixel(left + 199, 6))) << left;
        }
    }
}

TEST_F(PainterTest, SetupTakesResolutionAndPrintableOffsetFromAPagedDevice) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0.25, 0.5, 0, 0), QPageLayout::Inch);
    QPainter canvas(&pdf);
    tPainter painter(ctx);
    painter.Setup(canvas, 1.0);
    EXPECT_EQ(painter.DpiX, 600);
    EXPECT_EQ(painter.DpiY, 600);
    EXPECT_DOUBLE_EQ(painter.OffsetX, 0.25);
    EXPECT_DOUBLE_EQ(painter.OffsetY, 0.5);
    EXPECT_EQ(painter.canvasFont().family(), "Arial");
    EXPECT_EQ(painter.canvasFont().pointSize(), 8);
}

TEST_F(PainterTest, SkippedPositionsStayWhiteAndUseNoRecord) {
    sheetOfExpressions(3);
    ctx.skipMarks().set(2, 1);
    CountingRecords records(10);
    useRecords(records);
    const QImage image = paint(100, 3, 0.5, 1.0, [](tPainter& p) { EXPECT_TRUE(p.DrawPage()); });
    EXPECT_FALSE(inkBounds(image, QRect(0, 0, 100, 50)).isEmpty());
    EXPECT_TRUE(inkBounds(image, QRect(100, 0, 100, 50)).isEmpty());
    EXPECT_FALSE(inkBounds(image, QRect(200, 0, 100, 50)).isEmpty());
    EXPECT_EQ(records.asked, (QList<int>{1, 2}));
    EXPECT_EQ(records.firsts, 1);
    EXPECT_EQ(records.nexts, 1);

    tPainter painter(ctx);
    EXPECT_FALSE(painter.AllPositionsSkipped());
    ctx.skipMarks().set(1, 1);
    ctx.skipMarks().set(3, 1);
    EXPECT_TRUE(painter.AllPositionsSkipped());
    // Skipping a sheet takes its records whatever is marked.
    EXPECT_TRUE(painter.SkipPage());
    EXPECT_EQ(records.current, 3);
    painter.ClearSkipMarks();
    EXPECT_FALSE(ctx.skipMarks().isSet(2, 1));
}

TEST(FittingLabels, CountsTheLabelsThatLieWhollyOnThePaper) {
    const double a4 = 210 / 25.4, mm = 1 / 25.4;
    struct Case {
        double margin, size, gap;
        int count;
        double paper;
        int fits;
    } cases[] = {
        {0, 100 * mm, 0, 3, a4, 2},         // 3 × 100 mm on A4: the third reaches past
        {0, 70 * mm, 0, 3, a4, 3},          // 3 × 70 mm fill A4 exactly
        {5 * mm, 70 * mm, 0, 3, a4, 2},     // a margin pushes the third off
        {0, 60 * mm, 15.1 * mm, 3, a4, 2},  // the gaps count
        {0, 60 * mm, 15 * mm, 3, a4, 3},    // 60 + 15 + 60 + 15 + 60 = 210
        {250 * mm, 10 * mm, 0, 2, a4, 0},   // beyond the paper altogether
        {0, 100 * mm, 0, 3, 0, 3},          // paper not known: all
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittingLabels(c.margin, c.size, c.gap, c.count, c.paper), c.fits)
            << c.margin << " " << c.size << " " << c.gap;
}

TEST_F(PainterTest, PositionsOffThePaperAreNeitherDrawnNorGivenARecord) {
    // Three labels of 1 inch on paper 2.5 inches wide: the third reaches past its edge.
    sheetOfExpressions(3);
    CountingRecords records(10);
    useRecords(records);
    const QImage image = paint(100, 3, 0.5, 1.0, [](tPainter& p) {
        p.Paper = QSizeF(2.5, 11);
        EXPECT_EQ(p.FittingAcross(), 2);
        EXPECT_EQ(p.FittingDown(), 1);
        EXPECT_TRUE(p.DrawPage());
        EXPECT_TRUE(p.SkipPage());  // one sheet is two records
    });
    EXPECT_FALSE(inkBounds(image, QRect(0, 0, 100, 50)).isEmpty());
    EXPECT_FALSE(inkBounds(image, QRect(100, 0, 100, 50)).isEmpty());
    EXPECT_TRUE(inkBounds(image, QRect(200, 0, 100, 50)).isEmpty());
    EXPECT_EQ(records.asked, (QList<int>{1, 2}));
    EXPECT_EQ(records.current, 4);
}

TEST_F(PainterTest, WhatReachesPastTheLabelIsCutAtItsEdge) {
    // A static text and an expression whose box run past the right edge of the first label.
    newLabel(10000, 5000);
    ctx.pageDat().across = 2;
    ctx.pageDat().hgap = 2000;
    text(acStaticText, "WWWWWWWWWWWWWWWWWWWW", 0.5, 0.1, "Arial", 20);
    expression("MMMMMMMMMMMMMMMMMMMM", 0.5, 0.3, 2.0, 0);
    CountingRecords records(1);
    useRecords(records);
    const QImage image = paint(100, 3.2, 0.5, 1.0, [](tPainter& p) { p.DrawPage(); });
    EXPECT_FALSE(inkBounds(image, QRect(50, 0, 50, 50)).isEmpty());
    // Nothing in the gap or on the empty second label.
    EXPECT_TRUE(inkBounds(image, QRect(100, 0, 220, 50)).isEmpty());
}

TEST_F(PainterTest, ASheetEndsWhereTheRecordsEnd) {
    sheetOfExpressions(3);
    CountingRecords records(2);
    useRecords(records);
    const QImage image = paint(100, 3, 0.5, 1.0, [](tPainter& p) { EXPECT_FALSE(p.DrawPage()); });
    EXPECT_FALSE(inkBounds(image, QRect(100, 0, 100, 50)).isEmpty());
    // The third position has no record and stays as the cleared page left it.
    EXPECT_TRUE(inkBounds(image, QRect(200, 0, 100, 50)).isEmpty());
    EXPECT_EQ(records.asked, (QList<int>{1, 2}));
}

TEST_F(PainterTest, ColumnOrderFillsDownFirst) {
    newLabel(10000, 5000);
    ctx.pageDat().across = 2;
    ctx.pageDat().down = 2;
    ctx.pageDat().flags = flag::kLayoutByColumn;
    text(acExpression, "nr", 0.1, 0.1, "Arial", 20);
    CountingRecords records(4);
    useRecords(records);
    const QImage byColumn = paint(100, 2, 1, 1.0, [](tPainter& p) { p.DrawPage(); });
    ctx.pageDat().flags = 0;
    const QImage byRow = paint(100, 2, 1, 1.0, [](tPainter& p) { p.DrawPage(); });
    // Record 2 lands below record 1 in column order and beside it in row order.
    EXPECT_EQ(byColumn.copy(0, 50, 100, 50), byRow.copy(100, 0, 100, 50));
    EXPECT_EQ(byColumn.copy(100, 0, 100, 50), byRow.copy(0, 50, 100, 50));
}

TEST_F(PainterTest, RightAlignedValuesLoseLeadingCharactersOthersAreCutAtTheBox) {
    // The box holds "6789" and two pixels more, but not "56789".
    QImage probe(10, 10, QImage::Format_RGB32);
    probe.setDotsPerMeterX(static_cast<int>(roundHalfEven(144 / 0.0254)));
    probe.setDotsPerMeterY(probe.dotsPerMeterX());
    QFont mono("Liberation Mono");
    mono.setPointSize(14);
    const QFontMetrics metrics(mono, &probe);
    const int fit = metrics.horizontalAdvance("6789") + 2;
    ASSERT_GT(metrics.horizontalAdvance("56789"), fit);
    const double box = fit / 144.0;

    auto render = [&](const QString& value, int alignment) {
        newLabel(20000, 5000);
        expression(value, 0.25, 0.1, box, alignment);
        return paint(144, 2, 0.5);
    };
    const QRect boxPixels(36, 14, fit, 43);
    const QImage right = render("0123456789", 2);
    EXPECT_EQ(right, render("6789", 2));
    EXPECT_NE(right, render("0123456789", 0));
    EXPECT_TRUE(boxPixels.contains(inkBounds(right)));
    // The remainder is right-aligned: its ink ends near the box's right edge.
    EXPECT_GE(inkBounds(right).right(), boxPixels.right() - metrics.horizontalAdvance("9") / 2);

    for (int alignment : {0, 1}) {
        const QImage cut = render("0123456789", alignment);
        EXPECT_TRUE(boxPixels.contains(inkBounds(cut))) << alignment;
        EXPECT_EQ(inkBounds(cut).right(), boxPixels.right()) << alignment;
    }
    EXPECT_EQ(render("0123456789", 0), render("0123456", 0));
}

TEST_F(PainterTest, RightAlignedLongValuesKeepTheirEndPastTheHundredthCharacter) {
    newLabel(20000, 5000);
    expression(QString(150, 'x') + "6789", 0.25, 0.1, 0.3, 2);
    const QImage longValue = paint(144, 2, 0.5);
    newLabel(20000, 5000);
    expression("xx6789", 0.25, 0.1, 0.3, 2);
    EXPECT_EQ(longValue, paint(144, 2, 0.5));
}

// A value of millions of characters from the record source is cut to what the label can show
// before it is laid out: it draws as its visible part does, its end when right-aligned, its
// beginning otherwise.
TEST_F(PainterTest, ValuesOfMillionsOfCharactersDrawAsTheirVisiblePart) {
    struct OneValue : CountingRecords {
        OneValue() : CountingRecords(1) {}
        QString FireGetExpr(const QString&) override { return value; }
        QString value;
    } records;
    useRecords(records);
    const QString huge = "ab" + QString(5'000'000, 'x') + "6789";
    struct Case {
        int alignment;
        QString visible;
    } cases[] = {{0, "ab" + QString(300, 'x')}, {1, "ab" + QString(300, 'x')}, {2, "xx6789"}};
    for (const Case& c : cases) {
        newLabel(20000, 5000);
        expression("wert", 0.25, 0.1, 0.3, c.alignment);
        records.value = huge;
        const QImage whole = paint(144, 2, 0.5);
        records.value = c.visible;
        EXPECT_EQ(whole, paint(144, 2, 0.5)) << c.alignment;
    }
}

TEST_F(PainterTest, TextsTurnCounterClockwiseAboutTheirAnchor) {
    struct Case {
        int orient;
        bool right, down;  // where the text's ink lies from the anchor
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, false}, {3, false, true}};
    const QPoint anchor(100, 100);
    for (const Case& c : cases) {
        newLabel(20000, 20000);
        text(acStaticText, "Etikett", 0.5, 0.5, "Arial", 12, c.orient);
        const QRect ink = inkBounds(paint(200, 1, 1));
        ASSERT_FALSE(ink.isEmpty()) << c.orient;
        EXPECT_EQ(c.right, ink.left() >= anchor.x()) << c.orient;
        EXPECT_EQ(!c.right, ink.right() < anchor.x()) << c.orient;
        EXPECT_EQ(c.down, ink.top() >= anchor.y()) << c.orient;
        EXPECT_EQ(!c.down, ink.bottom() < anchor.y()) << c.orient;
        // Along the run the text is longer than across it.
        EXPECT_EQ(c.orient % 2 == 0, ink.width() > ink.height()) << c.orient;
    }
}

// Pixel runs of alternating bars and spaces, walking from `from` in steps of `step`.
QList<int> runs(const QImage& image, QPoint from, QPoint step, int count) {
    QList<int> out;
    bool bar = true;
    int length = 0;
    for (int i = 0; i < count; ++i, from += step) {
        const bool black = !isWhite(image.pixel(from));
        if (black != bar) {
            out << length;
            bar = black;
            length = 0;
        }
        ++length;
    }
    out << length;
    return out;
}

QList<int> expectedRuns(const std::string& pattern, int narrow, int wide) {
    QList<int> out;
    for (char c : pattern)
        out << (c == '1' ? narrow : wide);
    return out;
}

TEST_F(PainterTest, BarcodeAt90DegreesIsStackedUpwardsFromItsAnchor) {
    newLabel(10000, 20000);
    // Narrow 0.01 inch, ratio 2.5 at 200 dpi: 2 and 5 pixels; bars 0.5 inch = 100 pixels.
    barcode(bcInterleaved25, "1234", 0.2, 1.5, 1, 100, 25, 4, 0.5);
    const QImage image = paint(200, 1, 2);
    const std::string pattern = EncodeInterleaved25(4, false, "1234");
    QList<int> seen = runs(image, QPoint(90, 300), QPoint(0, -1), 300);
    QList<int> expected = expectedRuns(pattern, 2, 5);
    // The stop ends with a narrow space, which runs into the white beyond the symbol.
    seen.removeLast();
    expected.removeLast();
    EXPECT_EQ(seen, expected);
    // Each line starts at the anchor column and is 99 pixels long to the right.
    EXPECT_FALSE(isWhite(image.pixel(40, 300)));
    EXPECT_FALSE(isWhite(image.pixel(138, 300)));
    EXPECT_TRUE(isWhite(image.pixel(139, 300)));
    EXPECT_TRUE(isWhite(image.pixel(39, 300)));
    EXPECT_TRUE(isWhite(image.pixel(40, 301)));
}

TEST_F(PainterTest, NarrowModulesVanishWhenTheyRoundToNoPixel) {
    // 0.0075 inch at 96 dpi and zoom 0.5 is 0.36 pixel: the narrow module rounds to nothing,
    // the wide one (ratio 3) to 1 pixel.
    newLabel(20000, 10000);
    barcode(bcInterleaved25, "1234", 0.1, 0.1, 0, 75, 30, 4, 0.5);
    const QImage image = paint(96, 2, 1, 0.5);
    const std::string pattern = EncodeInterleaved25(4, false, "1234");
    int wideBars = 0, wideElements = 0;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        wideElements += pattern[k] == '2';
        wideBars += pattern[k] == '2' && k % 2 == 0;
    }
    const QRect ink = inkBounds(image);
    int black = 0;
    for (int x = ink.left(); x <= ink.right(); ++x)
        black += !isWhite(image.pixel(x, ink.top()));
    EXPECT_EQ(black, wideBars);
    EXPECT_LE(ink.width(), wideElements);
    EXPECT_EQ(ink.height(), 23);  // round(0.5 × 96 × 0.5) - 1

    newLabel(20000, 10000);
    barcode(bcEan13, "4006381333931", 0.1, 0.1, 0, 75, 0, 13, 0.5);
    EXPECT_TRUE(inkBounds(paint(96, 2, 1, 0.5)).isEmpty());
}

TEST_F(PainterTest, Ean8ModulesAreWholeMultiplesOfTheNarrowModule) {
    // 0.0125 inch at 120 dpi is 1.5 pixels: one module rounds to 2, so three are 6, not 4.
    newLabel(20000, 10000);
    barcode(bcEan8, "96385074", 0.1, 0.1, 0, 125, 0, 8, 0.5);
    const QImage image = paint(120, 2, 1);
    const std::string pattern = EncodeEan8(8, false, "96385074");
    QList<int> seen = runs(image, QPoint(12, 30), QPoint(1, 0), 220);
    seen.removeLast();
    QList<int> expected;
    for (char c : pattern)
        expected << 2 * (c - '0');
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(inkBounds(image).width(), 67 * 2);
}

TEST_F(PainterTest, AnElementWithoutFontWritesInTheFontBeforeIt) {
    const QString serif = "Liberation Serif";
    auto render = [&](const QString& secondFont, int secondSize, std::uint32_t secondColor) {
        newLabel(20000, 10000);
        text(acStaticText, "Kopf", 0.1, 0.1, serif, 20, 0, 0x0000C0, fontstyle::kBold);
        text(acStaticText, "Hallo", 0.1, 0.5, secondFont, secondSize, 0, secondColor,
             secondFont.isEmpty() ? 0 : fontstyle::kBold);
        return paint(100, 2, 1);
    };
    const QImage carried = render({}, 0, 0);
    EXPECT_EQ(carried, render(serif, 20, 0x0000C0));
    EXPECT_NE(carried, render(serif, 20, 0));

    // The first element after Setup: Arial 8 points, black.
    auto single = [&](const QString& font, int size) {
        newLabel(20000, 10000);
        text(acStaticText, "Hallo", 0.1, 0.5, font, size);
        return paint(100, 2, 1);
    };
    EXPECT_EQ(single({}, 0), single("Arial", 8));
    EXPECT_NE(single({}, 0), single("Arial", 9));
}

TEST(PlatformColor, RedInTheLowByteSystemColoursByIndex) {
    struct Case {
        std::uint32_t value;
        QColor color;
    } cases[] = {
        {0x000000FF, QColor(255, 0, 0)},
        {0x0000FF00, QColor(0, 255, 0)},
        {0x00FF0000, QColor(0, 0, 255)},
        {0x00563412, QColor(0x12, 0x34, 0x56)},
        {0x80000008, QGuiApplication::palette().color(QPalette::Active, QPalette::Text)},
        {0x8000000F, QGuiApplication::palette().color(QPalette::Active, QPalette::Button)},
        {0x800000FF, QColor(Qt::black)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colorFromPlatform(c.value), c.color) << c.value;
}

// A barcode of a type this version does not know is a grey box over its element's box with its
// content; a code of modules whose value it cannot encode draws nothing, not even its quiet zone.
TEST_F(PainterTest, UnknownTypesShowAGreyBoxAndUnencodableValuesNothing) {
    newLabel(20000, 10000);
    tItemDat& d = element(acBarcode, "artikel.url", 0.2, 0.2);
    d.setBarcodeType(60);
    d.setSizexInch(1.0);
    d.setSizeyInch(0.4);
    ASSERT_TRUE(store().AppendItem());
    tItemDat& q = element(acBarcode, QString(300, 'x'), 0.2, 0.7);
    q.setBarcodeType(bcDataMatrix);
    q.fsize = 1;  // rectangular: 72 characters at most
    q.fwidth = 100;
    q.setSizexInch(1.0);
    q.setSizeyInch(0.25);
    ASSERT_TRUE(store().AppendItem());

    const QImage image = paint(100, 2, 1);
    int grey = 0, dark = 0;
    for (int y = 20; y < 60; ++y) {
        for (int x = 20; x < 120; ++x) {
            const QRgb p = image.pixel(x, y);
            grey += p == qRgb(0xc0, 0xc0, 0xc0);
            dark += qGray(p) < 0x60;
        }
    }
    EXPECT_GT(grey, 3000);  // of 4000
    EXPECT_GT(dark, 20);    // the content written over it
    EXPECT_EQ(image.pixel(19, 19), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(120, 60), qRgb(255, 255, 255));
    EXPECT_TRUE(inkBounds(image, QRect(0, 65, 200, 35)).isEmpty());
}

// Drawing a label, a sheet or the design view leaves the store's current record and tItemDat
// (the dialogs' edit buffer) as they were.
TEST_F(PainterTest, DrawingLeavesTheCurrentRecordAndTheEditBufferAlone) {
    newLabel(20000, 10000);
    text(acStaticText, "A", 0.1, 0.1, "Arial", 10);
    text(acStaticText, "B", 0.1, 0.5, "Arial", 10);
    ctx.metrics().DesignDpiX = ctx.metrics().DesignDpiY = 100;
    ctx.metrics().DesignZoom = 1;
    ASSERT_TRUE(store().ItemAt(15, 15));
    const int cursor = store().ClientDataSet.cursor();
    ctx.itemDat().posx = 4242;  // being moved, not yet written back
    const QImage image = paint(100, 2, 1);
    EXPECT_FALSE(inkBounds(image, QRect(0, 40, 200, 30)).isEmpty());  // B was drawn
    EXPECT_EQ(store().ClientDataSet.cursor(), cursor);
    EXPECT_EQ(ctx.itemDat().text, "A");
    EXPECT_EQ(ctx.itemDat().posx, 4242);
}

}  // namespace
}  // namespace plenvo
