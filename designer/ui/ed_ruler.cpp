/*
 * Computes ruler ticks from a label's extent, the resolution and the zoom, and paints them along
 * one of four edges. rulerTicks does the arithmetic without a widget; paintRuler picks the axis,
 * and drawTick turns each tick into a line and perhaps a number. The page and the metrics are held
 * by reference and read at every paint, so both must outlive the ruler.
 */
#include "ed_ruler.h"

#include <QPainter>

#include "designer/model/design_metrics.h"
#include "designer/model/page_dat.h"
#include "designer/model/units.h"

namespace plenvo {

double rulerStep(int k) {
    if (k <= 0) return 10;
    if (k == 1) return 5;
    if (k <= 3) return 2;
    if (k <= 7) return 1;
    if (k <= 19) return 0.5;
    if (k <= 39) return 0.2;
    return 0.1;
}

std::vector<RulerTick> rulerTicks(double inch, int dpi, double zoom) {
    std::vector<RulerTick> ticks;
    const double extentMm = inch * kMmPerInch;
    if (extentMm <= 0 || dpi <= 0 || zoom <= 0) return ticks;
    const auto pixels = roundHalfEven(inch * zoom * dpi);
    // The step depends on whole pixels per millimetre: 100 mm at 96 dpi and zoom 1 is 378 pixels,
    // 3.78 rounds to 4, and the step is 1 mm.
    const double step = rulerStep(static_cast<int>(roundHalfEven(pixels / extentMm)));
    // Positions are counted in steps rather than summed up, so that long rulers do not drift.
    for (int n = 1; (n - 1) * step < extentMm; ++n) {
        // The loop tests the previous tick, so the last one lies at the label's end or less than a
        // step beyond it.
        const double mm = n * step;
        RulerTick t{static_cast<int>(roundHalfEven(dpi * zoom * mm / kMmPerInch)), 2, {}};
        // Ten steps make a whole number of millimetres for every step in rulerStep, so rounding
        // the label loses nothing: 10 * 0.2 gives 2.
        if (n % 10 == 0) {
            t.length = 10;
            t.label = QStringLiteral("%1").arg(roundHalfEven(mm), 3, 10, QLatin1Char(' '));
        } else if (n % 5 == 0) {
            t.length = 6;
        }
        ticks.push_back(t);
    }
    return ticks;
}

TEdRuler::TEdRuler(const tPageDat& page, const DesignMetrics& metrics, QWidget* parent)
    : QWidget(parent), page_(page), metrics_(metrics) {
    resize(20, height());
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // Qt fills the white background before paintEvent; paintRuler does not, so a caller drawing
    // elsewhere must clear the target first.
    setAutoFillBackground(true);
}

void TEdRuler::setMetrics(TRulermetric metric) {
    if (metric == metric_) return;
    metric_ = metric;
    update();
}

void TEdRuler::setBorderStyle(BorderStyle style) {
    border_ = style;
    update();
}

void TEdRuler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintRuler(painter);
}

void TEdRuler::paintRuler(QPainter& painter) const {
    if (border_ == bsSingle) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(8);  // a character cell 9 pixels high
    painter.setFont(font);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::SolidLine));
    const bool horizontal = type_ == rTop || type_ == rBottom;
    const double inch = horizontal ? page_.widthInch() : page_.heightInch();
    const int dpi = horizontal ? metrics_.DesignDpiX : metrics_.DesignDpiY;
    for (const RulerTick& tick : rulerTicks(inch, dpi, metrics_.DesignZoom))
        drawTick(painter, tick);
}

void TEdRuler::drawTick(QPainter& painter, const RulerTick& tick) const {
    const int p = tick.pixel;
    const int last = tick.length - 1;  // the line's end point itself is not drawn
    QPoint textAt;
    switch (type_) {
        case rTop:
            painter.drawLine(p, 18, p, 18 - last);
            textAt = {p - 10, 1};
            break;
        case rLeft:
            painter.drawLine(18, p, 18 - last, p);
            textAt = {1, p - 9};
            break;
        case rBottom:
            painter.drawLine(p, 1, p, 1 + last);
            textAt = {p - 10, 10};
            break;
        case rRight:
            painter.drawLine(1, p, 1 + last, p);
            textAt = {5, p - 9};
            break;
    }
    if (!tick.label.isEmpty()) {
        // drawText takes the baseline, while textAt is the top left corner of the text, hence the
        // added ascent.
        painter.drawText(textAt + QPoint(0, painter.fontMetrics().ascent()), tick.label);
    }
}

}  // namespace plenvo
