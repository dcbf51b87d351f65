// The millimetre ruler `TEdRuler` along one edge of the design surface's label picture.
//
// A custom-drawn control: white background, an optional one-pixel black outline, and ticks from
// the label's edge (the ruler's zero) to the label's end, with a number every ten ticks. The tick
// step follows from how many screen pixels one millimetre takes at the design zoom. Horizontal
// rulers measure the label width with `DesignDpiX`, vertical ones the height with `DesignDpiY`.
// The ruler borrows the page record and the design metrics from the designer's context; the
// design surface owns it through Qt's parent ownership. GUI thread only.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QPainter;

namespace plenvo {

class tPageDat;
struct DesignMetrics;

enum TRulertype { rTop, rLeft, rBottom, rRight };
enum TRulermetric { rCms, rInchess };

// One tick: its pixel along the ruler, its length (2, 6 or 10) and, for a length of 10, its
// number right-aligned in three characters.
struct RulerTick {
    int pixel;
    int length;
    QString label;
    bool operator==(const RulerTick&) const = default;
};

// The tick step in millimetres for k screen pixels per millimetre.
double rulerStep(int pixelsPerMm);
// The ticks of a ruler over a label extent of `inch` inches.
std::vector<RulerTick> rulerTicks(double inch, int dpi, double zoom);

class TEdRuler : public QWidget {
    Q_OBJECT
  public:
    enum BorderStyle { bsNone, bsSingle };

    TEdRuler(const tPageDat& page, const DesignMetrics& metrics, QWidget* parent = nullptr);

    TRulertype RType() const { return type_; }
    void setRType(TRulertype type) { type_ = type; }
    TRulermetric Metrics() const { return metric_; }
    void setMetrics(TRulermetric metric);
    BorderStyle borderStyle() const { return border_; }
    void setBorderStyle(BorderStyle style);

    // Draws the ruler as it appears on the screen.
    void paintRuler(QPainter& painter) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void drawTick(QPainter& painter, const RulerTick& tick) const;

    const tPageDat& page_;
    const DesignMetrics& metrics_;
    TRulertype type_ = rLeft;
    TRulermetric metric_ = rCms;
    BorderStyle border_ = bsSingle;
};

}  // namespace plenvo
