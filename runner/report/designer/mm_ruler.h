// The millimetre rulers along the top and the left of the design surface.
//
// A ruler covers segments of the surface, each numbered from its own zero: the top ruler one
// segment over the layout width, the left ruler one per band (from the band's first row to its
// bar). Ticks every millimetre (every 5 mm when a millimetre takes fewer than 3 pixels), longer
// ones every 5 mm, the longest with its number every 10 mm. The ruler follows the view: `scale`
// is screen pixels per scene pixel, `offset` the scene pixel shown at the ruler's start.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

namespace portiva::report::designer {

struct RulerMark {
    double pixel;   // along the ruler, on the screen
    int length;     // 3, 6 or 10
    QString label;  // millimetres, for the longest ticks
    bool operator==(const RulerMark&) const = default;
};

struct RulerSegment {
    double start = 0;   // scene pixels
    double length = 0;  // scene pixels
};

// The marks of `segments` seen at `scale` from scene pixel `offset`.
std::vector<RulerMark> rulerMarks(const std::vector<RulerSegment>& segments, double scale,
                                  double offset);

class MmRuler : public QWidget {
    Q_OBJECT
  public:
    explicit MmRuler(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setSegments(std::vector<RulerSegment> segments);
    void setView(double scale, double offset);
    std::vector<RulerMark> marks() const { return rulerMarks(segments_, scale_, offset_); }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Qt::Orientation orientation_;
    std::vector<RulerSegment> segments_;
    double scale_ = 1;
    double offset_ = 0;
};

}  // namespace portiva::report::designer
