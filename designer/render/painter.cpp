#include "painter.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "designer/model/designer_context.h"
#include "designer/model/printer_service.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "platform_color.h"
#include "symbology.h"
#include "xbase/base/codepage.h"

namespace plenvo {
namespace {

// Unit steps along an element's content and across it, by orientation (counter-clockwise).
constexpr std::array<QPoint, 4> kAlong = {QPoint(1, 0), QPoint(0, -1), QPoint(-1, 0), QPoint(0, 1)};
constexpr std::array<QPoint, 4> kAcross = {QPoint(0, 1), QPoint(1, 0), QPoint(0, -1),
                                           QPoint(-1, 0)};

// Far beyond any device, but inside int even after adding a few of them.
constexpr double kMaxPixel = 1 << 28;

int toPixels(double inch, int dpi, double zoom) {
    const double pixels = std::nearbyint(inch * dpi * zoom);
    if (!(pixels > -kMaxPixel)) return static_cast<int>(-kMaxPixel);  // also for NaN
    return static_cast<int>(std::min(pixels, kMaxPixel));
}

// The value as the template's single-byte text, one byte per character, for the encoders.
std::string singleByte(const QString& value) {
    std::string out;
    out.reserve(static_cast<std::size_t>(value.size()));
    for (QChar c : value) {
        const int b = xbase::unicodeToCp1252(c.unicode());
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

// Pixel widths of the pattern digits "1" to "4" (index 0 unused). Module widths are whole
// multiples of one module, so that the 1:2:3:4 ratio holds at every resolution.
std::array<int, 5> digitWidths(BarWidths kind, double narrowInch, double ratio,
                               double pixelsPerInch) {
    const int narrow = static_cast<int>(roundHalfEven(narrowInch * pixelsPerInch));
    if (kind == BarWidths::Modules) return {0, narrow, 2 * narrow, 3 * narrow, 4 * narrow};
    const int wide = static_cast<int>(roundHalfEven(narrowInch * ratio * pixelsPerInch));
    return {0, narrow, wide, 0, 0};
}

}  // namespace

int FittingLabels(double margin, double size, double gap, int count, double paper) {
    if (paper <= 0) return count;
    constexpr double kTolerance = 0.001;
    int fits = 0;
    while (fits < count && margin + (size + gap) * fits + size <= paper + kTolerance)
        ++fits;
    return fits;
}

tPainter::tPainter(DesignerContext& context) : context_(context) {}

int tPainter::FittingAcross() const {
    const tPageDat& page = context_.pageDat();
    return FittingLabels(page.lmarginInch(), page.widthInch(), page.hgapInch(), page.across,
                         Paper.width());
}

int tPainter::FittingDown() const {
    const tPageDat& page = context_.pageDat();
    return FittingLabels(page.tmarginInch(), page.heightInch(), page.vgapInch(), page.down,
                         Paper.height());
}

int tPainter::pixelX(double inch) const {
    return toPixels(inch, DpiX, Zoom);
}
int tPainter::pixelY(double inch) const {
    return toPixels(inch, DpiY, Zoom);
}

QPoint tPainter::itemPixel(const tItemDat& d, double x, double y) const {
    return {pixelX(x + d.posxInch()), pixelY(y + d.posyInch())};
}

void tPainter::Setup(QPainter& canvas, double zoom) {
    Canvas = &canvas;
    Zoom = zoom;
    QPaintDevice* device = canvas.device();
    DpiX = device->logicalDpiX();
    DpiY = device->logicalDpiY();
    OffsetX = OffsetY = 0;
    if (const auto* paged = dynamic_cast<const QPagedPaintDevice*>(device)) {
        const QRectF paint = paged->pageLayout().paintRect(QPageLayout::Inch);
        OffsetX = paint.left();
        OffsetY = paint.top();
        // Millimetres: paper sizes are defined in them, and Qt's inch values are rounded.
        Paper = paged->pageLayout().fullRect(QPageLayout::Millimeter).size() / kMmPerInch;
    } else {
        Paper = context_.printers().paperInch();
    }
    font_ = QFont(QStringLiteral("Arial"));
    font_.setPointSize(8);
    fontColor_ = Qt::black;
}

void tPainter::ClearPage() {
    if (!Canvas) return;
    Canvas->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    Canvas->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    const QRect area =
        Canvas->hasClipping()
            ? Canvas->clipBoundingRect().toAlignedRect()
            : QRect(QPoint(0, 0), QSize(Canvas->device()->width(), Canvas->device()->height()));
    Canvas->fillRect(area, Canvas->brush());
}

void tPainter::SelectItemFont(const tItemDat& d) {
    // Without a canvas there is nothing to select into; the bell belongs to the user interface.
    if (!Canvas) return;
    if (d.fname.isEmpty()) return;
    QFont f(d.fname);
    // A font of 0 points does not exist; the smallest size stands in for it.
    f.setPointSize(std::max(1, static_cast<int>(roundHalfEven(d.fsize * Zoom))));
    f.setBold(d.fstyle & fontstyle::kBold);
    f.setItalic(d.fstyle & fontstyle::kItalic);
    f.setUnderline(d.fstyle & fontstyle::kUnderline);
    f.setStrikeOut(d.fstyle & fontstyle::kStrikeOut);
    font_ = f;
    fontColor_ = colorFromPlatform(d.fcolor);
}

// Writes the text with the top-left corner of its cell at `at`, turned by the element's
// orientation about that corner; the cell is filled with the brush behind the glyphs.
// The most characters of a text the label can show: each character takes at least one pixel,
// so no line on the label holds more than its width and height together. Longer values (from
// the record source, millions of characters perhaps) are cut to this before any layout.
qsizetype tPainter::shownLength() const {
    const tPageDat& page = context_.pageDat();
    const double pixels =
        std::fabs(page.widthInch() * DpiX * Zoom) + std::fabs(page.heightInch() * DpiY * Zoom);
    return static_cast<qsizetype>(std::clamp(pixels, 1.0, kMaxPixel)) + 1;
}

void tPainter::writeText(const QPoint& at, const QString& whole, int orient) {
    const QString text = whole.left(shownLength());
    const QFontMetrics metrics(font_, Canvas->device());
    Canvas->save();
    Canvas->translate(at);
    Canvas->rotate(-90.0 * (orient % 4));
    Canvas->setFont(font_);
    Canvas->fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()),
                     Canvas->brush());
    Canvas->setPen(fontColor_);
    Canvas->drawText(QPoint(0, metrics.ascent()), text);
    Canvas->restore();
}

void tPainter::DrawItem(const tItemDat& d, double x, double y) {
    if (!Canvas) return;
    switch (d.action) {
        case acStaticText:
            SelectItemFont(d);
            writeText(itemPixel(d, x, y), d.text, d.orient);
            break;
        case acExpression:
            SelectItemFont(d);
            drawExpression(d, itemPixel(d, x, y), context_.dataConnect().GetExpr(d.text));
            break;
        case acBarcode:
            drawBarcode(d, itemPixel(d, x, y), context_.dataConnect().GetExpr(d.text));
            break;
        default:
            break;
    }
}

void tPainter::drawExpression(const tItemDat& d, const QPoint& at, QString value) {
    // A right-aligned value shows its end, every other its beginning.
    if (value.size() > shownLength())
        value = d.alignment() == 2 ? value.right(shownLength()) : value.left(shownLength());
    const int o = d.orient % 4;
    const int w = pixelX(d.sizexInch()), h = pixelY(d.sizeyInch());
    const QRect boxes[4] = {QRect(at.x(), at.y(), w, h), QRect(at.x(), at.y() - h, w, h),
                            QRect(at.x() - w, at.y() - h, w, h), QRect(at.x() - w, at.y(), w, h)};
    const int run = (o == 0 || o == 2) ? w : h;
    const QFontMetrics metrics(font_, Canvas->device());
    int width = metrics.horizontalAdvance(value);
    int shift = 0;
    if (d.alignment() == 1) {
        if (width < run) shift = (run - width) / 2;
    } else if (d.alignment() == 2) {
        // Leading characters go until the value fits, so that its end stays visible. The fewest
        // to drop is found by halving (a shorter tail is never wider), so long values from outside
        // cost a few measurements, not one per character.
        if (width > run) {
            qsizetype fits = value.size(), tooWide = 0;  // dropping `fits` always fits
            while (fits - tooWide > 1) {
                const qsizetype mid = tooWide + (fits - tooWide) / 2;
                (metrics.horizontalAdvance(value.mid(mid)) > run ? tooWide : fits) = mid;
            }
            value.remove(0, fits);
            width = metrics.horizontalAdvance(value);
        }
        if (width < run) shift = run - width;
    }
    Canvas->save();
    Canvas->setClipRect(boxes[o], Qt::IntersectClip);
    Canvas->fillRect(boxes[o], Canvas->brush());
    writeText(at + kAlong[o] * shift, value, d.orient);
    Canvas->restore();
}

void tPainter::drawBarcode(const tItemDat& d, const QPoint& at, const QString& value) {
    const int o = d.orient % 4;
    const bool upright = o == 1 || o == 3;
    const int alongDpi = upright ? DpiY : DpiX;
    const int acrossDpi = upright ? DpiX : DpiY;
    const double extent = upright ? d.sizexInch() : d.sizeyInch();
    const int length = toPixels(extent, acrossDpi, Zoom) - 1;
    const Symbology* symbology = FindSymbology(d.barcodeType());
    if (!symbology) return drawUnknownBarcode(d, at, value);
    if (symbology->modules) return drawModules(d, at, *symbology->modules, value);
    if (length < 1) return;
    const std::string pattern =
        symbology->encode(d.len, d.flags & flag::kBarcodeCheck, singleByte(value));
    const std::array<int, 5> widths =
        digitWidths(symbology->widths, unitsToInch(d.fwidth), d.fsize / 10.0, alongDpi * Zoom);
    const QPoint along = kAlong[o], across = kAcross[o];
    int offset = 0;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        const int digit = pattern[k] - '0';
        const int p = digit >= 1 && digit <= 4 ? widths[static_cast<std::size_t>(digit)] : 0;
        if (k % 2 == 0 && p > 0) {
            const QPoint first = at + along * offset;
            const QPoint last = at + along * (offset + p - 1) + across * (length - 1);
            fillPixels(first.x(), first.y(), last.x(), last.y());
        }
        offset += p;
    }
}

QRect tPainter::itemBox(const tItemDat& d, const QPoint& at) const {
    const int w = pixelX(d.sizexInch()), h = pixelY(d.sizeyInch());
    switch (d.orient % 4) {
        case 1:
            return QRect(at.x(), at.y() - h, w, h);
        case 2:
            return QRect(at.x() - w, at.y() - h, w, h);
        case 3:
            return QRect(at.x() - w, at.y(), w, h);
        default:
            return QRect(at.x(), at.y(), w, h);
    }
}

// A barcode of a type this version does not know (written by a newer one): a grey box with its
// content, so that it is seen, can be moved and is kept as it is.
void tPainter::drawUnknownBarcode(const tItemDat& d, const QPoint& at, const QString& value) {
    const QRect box = itemBox(d, at);
    Canvas->save();
    Canvas->setClipRect(box, Qt::IntersectClip);
    Canvas->fillRect(box, QColor(0xc0, 0xc0, 0xc0));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(1, pixelY(0.1)));
    Canvas->setFont(f);
    Canvas->setPen(Qt::black);
    Canvas->drawText(box, Qt::AlignCenter, value.left(shownLength()));
    Canvas->restore();
}

int tPainter::ModuleFrame::alongEdge(double modules) const {
    return toPixels(modules * module, 1, alongPixels);
}
int tPainter::ModuleFrame::acrossEdge(double inch) const {
    return toPixels(inch, 1, acrossPixels);
}

// The module size of a symbol in an element's box, inches: the element's `fwidth`, made smaller
// where the symbol with its quiet zones (and a matrix with its text band) would not fit.
static double fittedModule(const ModuleSymbol& symbol, double module, double along, double across,
                           double band) {
    const SymbolExtent unit = ModuleExtent(symbol, 1, 0, false);
    if (unit.along * module > along) module = along / unit.along;
    if (!symbol.linear() && unit.across * module + band > across)
        module = (across - band) / unit.across;
    return module;
}

// A symbol of modules, vector rectangles in a frame turned with the element: x along the code
// from the anchor, y across it. The box is white first, so the quiet zones are kept whatever lies
// beneath. A value the code cannot encode draws nothing.
void tPainter::drawModules(const tItemDat& d, const QPoint& at, ModuleCode code,
                           const QString& value) {
    // No symbol holds more than a few thousand characters; a longer value is refused whole.
    constexpr qsizetype kMostModuleInput = 8000;
    if (value.size() > kMostModuleInput) return;
    const ModuleSymbol symbol = EncodeModules(code, d.fsize, value.toUtf8().toStdString());
    if (!symbol.ok()) return;
    const int o = d.orient % 4;
    const bool upright = o == 1 || o == 3;
    ModuleFrame f;
    f.along = upright ? d.sizeyInch() : d.sizexInch();
    f.across = upright ? d.sizexInch() : d.sizeyInch();
    const bool text = d.flags & flag::kBarcodeText;
    f.band = text ? kTextBandInch : 0;
    f.module = fittedModule(symbol, unitsToInch(d.fwidth), f.along, f.across, f.band);
    if (!(f.module > 0)) return;
    f.alongPixels = (upright ? DpiY : DpiX) * Zoom;
    f.acrossPixels = (upright ? DpiX : DpiY) * Zoom;

    Canvas->save();
    Canvas->translate(at);
    Canvas->rotate(-90.0 * o);
    const SymbolExtent extent = ModuleExtent(symbol, f.module, f.across, text);
    const QRect whole(QPoint(0, 0), QPoint(f.alongEdge(extent.along / f.module) - 1,
                                           f.acrossEdge(extent.across) - 1));
    Canvas->fillRect(whole, Qt::white);
    const int textTop = drawModuleRows(symbol, f);
    if (text) {
        const QString shown = symbol.linear() ? QString::fromStdString(symbol.text) : value;
        drawSymbolText(QRect(QPoint(0, textTop),
                             QPoint(whole.right(), textTop + f.acrossEdge(kTextBandInch) - 1)),
                       shown.left(shownLength()));
    }
    Canvas->restore();
}

// The dark modules, each run of them in a row one rectangle; the top of the text band.
int tPainter::drawModuleRows(const ModuleSymbol& symbol, const ModuleFrame& f) {
    const int q = symbol.quiet;
    const int barsEnd = symbol.linear() ? f.acrossEdge(std::max(0.0, f.across - f.band)) : 0;
    int rowTop = symbol.linear() ? 0 : q;
    for (std::size_t r = 0; r < symbol.dark.size(); ++r) {
        const int y0 = symbol.linear() ? 0 : f.acrossEdge(rowTop * f.module);
        rowTop += symbol.rowHeights[r];
        const int y1 = symbol.linear() ? barsEnd : f.acrossEdge(rowTop * f.module);
        const std::vector<bool>& row = symbol.dark[r];
        for (int c = 0; c < symbol.columns;) {
            if (!row[static_cast<std::size_t>(c)]) {
                ++c;
                continue;
            }
            int end = c;
            while (end < symbol.columns && row[static_cast<std::size_t>(end)])
                ++end;
            Canvas->fillRect(
                QRect(QPoint(f.alongEdge(q + c), y0), QPoint(f.alongEdge(q + end) - 1, y1 - 1)),
                Qt::black);
            c = end;
        }
    }
    return symbol.linear() ? barsEnd : f.acrossEdge((rowTop + q) * f.module);
}

// The human-readable text centred in its band; a text wider than the band is set smaller until
// it fits, so that all of it shows.
void tPainter::drawSymbolText(const QRect& band, const QString& text) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, band.height() * 3 / 4));
    const int advance = QFontMetrics(font, Canvas->device()).horizontalAdvance(text);
    if (advance > band.width() && band.width() > 0)
        font.setPixelSize(std::max(1, font.pixelSize() * band.width() / advance));
    Canvas->setFont(font);
    Canvas->setPen(Qt::black);
    Canvas->drawText(band, Qt::AlignCenter, text);
}

void tPainter::fillPixels(int x1, int y1, int x2, int y2) {
    const QRect r(QPoint(std::min(x1, x2), std::min(y1, y2)),
                  QPoint(std::max(x1, x2), std::max(y1, y2)));
    Canvas->fillRect(r, Canvas->pen().color());
}

// A line of `length` pixels from (x, y) in the direction (dx, dy), the end point not drawn.
void tPainter::drawRun(int x, int y, int dx, int dy, int length) {
    if (length > 0) fillPixels(x, y, x + dx * (length - 1), y + dy * (length - 1));
}

void tPainter::drawCutMarks(double x, double y) {
    const tPageDat& page = context_.pageDat();
    const int x0 = pixelX(x), y0 = pixelY(y);
    const int m = pixelX(0.06), n = pixelY(0.06);
    const int x1 = pixelX(page.widthInch() + x) - 1, y1 = pixelY(page.heightInch() + y) - 1;
    drawRun(x0, y0, 1, 0, m);
    drawRun(x0, y0, 0, 1, n);
    drawRun(x1, y0, -1, 0, m);
    drawRun(x1, y0, 0, 1, n);
    drawRun(x0, y1, 1, 0, m);
    drawRun(x0, y1, 0, -1, n);
    drawRun(x1, y1, -1, 0, m);
    drawRun(x1, y1, 0, -1, n);
}

void tPainter::DrawLabel(double x, double y) {
    if (!Canvas) return;
    if (CutMarks) drawCutMarks(x, y);
    TDataServer& store = context_.dataServer();
    // The design surface is the label: what reaches past its edge is cut there, here as well.
    const tPageDat& page = context_.pageDat();
    const QRect label(QPoint(pixelX(x), pixelY(y)),
                      QPoint(pixelX(x + page.widthInch()) - 1, pixelY(y + page.heightInch()) - 1));
    Canvas->save();
    Canvas->setClipRect(label, Qt::IntersectClip);
    store.ForEachItem([&](const tItemDat& item) {
        DrawItem(item, x, y);
        return true;
    });
    Canvas->restore();
}

bool tPainter::advanceRecord() {
    TDataConnect& source = context_.dataConnect();
    if (Started) return source.GetNext();
    if (!source.GetFirst()) return false;
    Started = true;
    return true;
}

bool tPainter::DrawPosition(int column, int row) {
    if (context_.skipMarks().isSet(column, row) || !Fits(column, row)) return true;
    if (!advanceRecord()) return false;
    if (NewPage) {
        if (!StartPage()) return false;
        ClearPage();
    }
    const tPageDat& page = context_.pageDat();
    const double x = std::max(0.0, page.lmarginInch() - OffsetX) +
                     (page.widthInch() + page.hgapInch()) * (column - 1);
    const double y = std::max(0.0, page.tmarginInch() - OffsetY) +
                     (page.heightInch() + page.vgapInch()) * (row - 1);
    DrawLabel(x, y);
    NewPage = false;
    return true;
}

bool tPainter::DrawPage() {
    NewPage = true;
    const tPageDat& page = context_.pageDat();
    const bool byColumn = page.flags & flag::kLayoutByColumn;
    const int outer = byColumn ? page.across : page.down;
    const int inner = byColumn ? page.down : page.across;
    for (int i = 1; i <= outer; ++i) {
        for (int j = 1; j <= inner; ++j) {
            if (!(byColumn ? DrawPosition(i, j) : DrawPosition(j, i))) return false;
        }
    }
    return true;
}

bool tPainter::SkipPage() {
    for (int i = 0; i < FittingAcross() * FittingDown(); ++i) {
        if (!advanceRecord()) return false;
    }
    return true;
}

int tPainter::CountSheets(int limit) {
    QPainter* canvas = std::exchange(Canvas, nullptr);
    TDataConnect& source = context_.dataConnect();
    Started = false;
    int sheets = 0;
    if (source.TextsOnly()) {
        sheets = 1;
    } else if (source.GetFirst() && !AllPositionsSkipped()) {
        bool full = true;
        while (full && sheets < limit && !source.GetEof()) {
            full = DrawPage();
            if (!NewPage) ++sheets;  // a label was placed: the sheet is printed
        }
    }
    Canvas = canvas;
    Started = false;
    return sheets;
}

bool tPainter::PassSheets(int count) {
    QPainter* canvas = std::exchange(Canvas, nullptr);
    Started = false;
    bool more = true;
    for (int i = 0; more && i < count; ++i)
        more = DrawPage() && !context_.dataConnect().GetEof();
    Canvas = canvas;
    return more;
}

void tPainter::ClearSkipMarks() {
    context_.skipMarks().clear();
}

bool tPainter::AllPositionsSkipped() const {
    for (int row = 1; row <= FittingDown(); ++row) {
        for (int column = 1; column <= FittingAcross(); ++column) {
            if (!context_.skipMarks().isSet(column, row)) return false;
        }
    }
    return true;
}

}  // namespace plenvo
