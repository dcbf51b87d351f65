/*
 * Lays bands out below one another and converts between positions in a band and absolute ones. The
 * constructor sums the shown heights and bars into ascending band tops; the lookups search these
 * tops, and place() and toAbsolute() turn rectangles one way and the other.
 */
#include "runner/report/designer/band_geometry.h"

#include <algorithm>
#include <cmath>

#include "runner/report/designer/design_units.h"

namespace portiva::report::designer {

namespace {

std::vector<double> heightsOf(const std::vector<DesignBand>& bands) {
    std::vector<double> out;
    out.reserve(bands.size());
    for (const DesignBand& b : bands)
        out.push_back(b.heightFru);
    return out;
}

}  // namespace

// A height of 40.6 pixels shows as 40, and a negative one as 0.
double BandGeometry::shownHeight(double heightFru) {
    // The same sum the layout table's positions are made with: whole pixels, cut off.
    return std::trunc(std::max(0.0, heightFru) * kDesignDpi / kFruPerInch) * kFruPerPixel;
}

BandGeometry::BandGeometry(std::vector<double> heightsFru) : heights_(std::move(heightsFru)) {
    double y = 0;
    for (double h : heights_) {
        tops_.push_back(y);
        y += shownHeight(h) + kBandBarFru;
    }
}

BandGeometry::BandGeometry(const std::vector<DesignBand>& bands) : BandGeometry(heightsOf(bands)) {}

double BandGeometry::total() const {
    return heights_.empty() ? 0 : barTop(count() - 1) + kBandBarFru;
}

// Takes the last top that is not greater than absY: with tops 0 and 60, 59 gives band 0 and 60
// gives band 1. A position above the first band gives 0, and so does an empty layout, which is why
// locate() checks for that first.
int BandGeometry::bandAt(double absY) const {
    const auto after = std::upper_bound(tops_.begin(), tops_.end(), absY);
    return std::max(0, static_cast<int>(after - tops_.begin()) - 1);
}

std::pair<int, double> BandGeometry::locate(double absY) const {
    if (heights_.empty()) return {0, std::max(0.0, absY)};
    const int band = bandAt(absY);
    return {band, std::max(0.0, absY - tops_[band])};
}

QRectF BandGeometry::toAbsolute(int band, const QRectF& rect) const {
    const double top = band >= 0 && band < count() ? tops_[band] : 0;
    return rect.translated(0, top);
}

Placement BandGeometry::place(int id, const QRectF& absolute) const {
    const auto [band, offset] = locate(absolute.top());
    return {id, band, QRectF(absolute.left(), offset, absolute.width(), absolute.height())};
}

}  // namespace portiva::report::designer
