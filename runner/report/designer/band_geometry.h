// The bands of a layout one under the other, each followed by its name bar.
//
// Band k begins at the sum of the heights and bars of the bands above it, on the designer's
// whole pixels: Σ_{j<k} (trunc(height_j in pixels) + 20) pixels, the start the layout table's
// absolute vertical positions count from. Positions here are absolute FRU from the top of the
// first band. An object belongs to the
// band whose area or bar holds its top edge; an object above the first band goes to the first,
// one below the last bar to the last.
#pragma once

#include <QRectF>
#include <utility>
#include <vector>

#include "runner/report/designer/design_content.h"

namespace portiva::report::designer {

class BandGeometry {
  public:
    explicit BandGeometry(std::vector<double> heightsFru);
    explicit BandGeometry(const std::vector<DesignBand>& bands);

    int count() const { return static_cast<int>(heights_.size()); }
    double top(int band) const { return tops_[band]; }
    double height(int band) const { return heights_[band]; }
    double barTop(int band) const { return tops_[band] + shownHeight(heights_[band]); }
    double total() const;

    int bandAt(double absY) const;
    // The band and the offset in it (never negative) for an object whose top is at absY.
    std::pair<int, double> locate(double absY) const;

    QRectF toAbsolute(int band, const QRectF& rect) const;
    Placement place(int id, const QRectF& absolute) const;

    // A band's height as the surface shows it: whole pixels.
    static double shownHeight(double heightFru);

  private:
    std::vector<double> heights_;
    std::vector<double> tops_;
};

}  // namespace portiva::report::designer
