// Where the objects of a layout are at run time: the band each stored object belongs to and its
// offset within that band.
//
// Objects are stored with absolute positions on the designer's pixel grid (layout_model.h).
// Designer-saved files put an object on the first pixel row of a band slightly above the plain
// FRU sum of the band heights, by up to a pixel per band above, and an object dragged to a
// band's top one pixel higher still. So, as the platform's run time does, each band here starts
// 18 pixels above its designer start, an object belongs to the last band whose run-time start
// is at or above its top pixel, and its offset is its distance from the band's designer start
// (never negative). Pure functions of the layout.
#pragma once

#include <cstddef>
#include <vector>

#include "runner/report/layout_model.h"

namespace portiva::report {

struct Placement {
    std::size_t band = 0;  // index into Layout::bands
    double offset = 0;     // FRU below the band's start
};

// The band of an object top (FRU, absolute); band 0 when the layout has none above it.
Placement placeTop(const Layout& layout, double top);

// The placement of every object of the layout, in object order.
std::vector<Placement> placeObjects(const Layout& layout);

}  // namespace portiva::report
