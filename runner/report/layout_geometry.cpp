/*
 * Turns absolute object tops into a band and an offset by comparing whole designer pixels; the
 * band starts are worked out once per call and shared by the objects.
 */
#include "runner/report/layout_geometry.h"

#include <algorithm>
#include <cmath>

namespace portiva::report {

namespace {

// Designer start pixel of every band.
std::vector<long> bandPixels(const Layout& layout) {
    std::vector<long> starts;
    for (std::size_t i = 0; i < layout.bands.size(); ++i)
        starts.push_back(std::lround(layout.bandStart(i) / kFruPerPixel));
    return starts;
}

Placement placeIn(const std::vector<long>& starts, double top) {
    constexpr long kRunTimeLead = 18;
    const long pixel = std::lround(top / kFruPerPixel);
    Placement p;
    // There is no break: starts ascend, so the last match wins. With a band starting at pixel 316,
    // pixel 298 already belongs to it and 297 to the band before.
    for (std::size_t i = 0; i < starts.size(); ++i)
        if (starts[i] - kRunTimeLead <= pixel) p.band = i;
    // A top within the lead above the start gives 0. Without bands there is no starts[0] to read.
    if (!starts.empty())
        p.offset = std::max(0.0, top - static_cast<double>(starts[p.band]) * kFruPerPixel);
    return p;
}

}  // namespace

Placement placeTop(const Layout& layout, double top) {
    return placeIn(bandPixels(layout), top);
}

std::vector<Placement> placeObjects(const Layout& layout) {
    const auto starts = bandPixels(layout);
    std::vector<Placement> out;
    out.reserve(layout.objects.size());
    for (const LayoutObject& o : layout.objects)
        out.push_back(placeIn(starts, o.top));
    return out;
}

}  // namespace portiva::report
