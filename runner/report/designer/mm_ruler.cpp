/*
 * Turns ruler segments into tick marks and paints them. rulerMarks() is a free function that needs
 * no widget, so paintEvent() just draws what marks() computes from the segments and the view last
 * set. setSegments() and setView() may come in either order, as each stores its part and schedules
 * a repaint.
 */
#include "runner/report/designer/mm_ruler.h"

#include <QPainter>
#include <cmath>

#include "runner/report/designer/design_units.h"

namespace portiva::report::designer {

namespace {

// Height of the top ruler in pixels; the left ruler is 8 pixels wider because its numbers are
// written across it.
constexpr int kThickness = 22;

}  // namespace

std::vector<RulerMark> rulerMarks(const std::vector<RulerSegment>& segments, double scale,
                                  double offset) {
    std::vector<RulerMark> out;
    const double pixelsPerMm = fruToPixels(kFruPerMm) * scale;
    const int step = pixelsPerMm < 3 ? 5 : 1;
    for (const RulerSegment& s : segments) {
        // The small addend absorbs rounding from the unit conversions: a 10 mm segment that comes
        // back as 9.9999999999 would otherwise floor to 9 and lose its numbered last tick.
        const int lastMm = static_cast<int>(std::floor(fruToMm(pixelsToFru(s.length)) + 1e-9));
        for (int mm = 0; mm <= lastMm; mm += step) {
            // Offset is taken off before scaling because both are scene pixels: start 100, offset
            // 40 and scale 2 put the zero tick at screen pixel 120.
            const double pixel = (s.start + fruToPixels(mmToFru(mm)) - offset) * scale;
            const bool ten = mm % 10 == 0;
            out.push_back({pixel,
                           ten           ? 10
                           : mm % 5 == 0 ? 6
                                         : 3,
                           ten ? QString::number(mm) : QString()});
        }
    }
    return out;
}

MmRuler::MmRuler(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("TopRuler")
                                                : QStringLiteral("LeftRuler"));
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness + 8);
}

QSize MmRuler::sizeHint() const {
    return orientation_ == Qt::Horizontal ? QSize(200, kThickness) : QSize(kThickness + 8, 200);
}

void MmRuler::setSegments(std::vector<RulerSegment> segments) {
    segments_ = std::move(segments);
    update();
}

void MmRuler::setView(double scale, double offset) {
    scale_ = scale;
    offset_ = offset;
    update();
}

void MmRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(palette().windowText().color());
    const bool across = orientation_ == Qt::Horizontal;
    const int edge = across ? height() : width();
    for (const RulerMark& m : marks()) {
        const int at = static_cast<int>(std::lround(m.pixel));
        if (across) {
            p.drawLine(at, edge - m.length, at, edge - 1);
            if (!m.label.isEmpty()) p.drawText(at + 2, 10, m.label);
        } else {
            p.drawLine(edge - m.length, at, edge - 1, at);
            if (!m.label.isEmpty())
                p.drawText(QRect(0, at + 1, edge - 4, 10), Qt::AlignLeft | Qt::AlignTop, m.label);
        }
    }
}

}  // namespace portiva::report::designer
