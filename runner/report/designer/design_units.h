// Lengths of the layout designer.
//
// Layouts measure in FRU, 1/10000 inch. The user reads millimetres (rulers, dialogs); the design
// surface draws at 96 pixels per inch (one pixel = 104.1667 FRU) and the view zooms that. Every
// band is followed by its bar of 20 pixels (2083.333 FRU) that carries the band's name, so a
// position on the surface, counted in FRU from the top of the first band, is the absolute
// vertical position the layout table stores.
#pragma once

namespace portiva::report::designer {

inline constexpr double kFruPerInch = 10000.0;
inline constexpr double kFruPerMm = kFruPerInch / 25.4;
inline constexpr double kDesignDpi = 96.0;
inline constexpr double kFruPerPixel = kFruPerInch / kDesignDpi;
inline constexpr double kBandBarPixels = 20.0;
inline constexpr double kBandBarFru = kBandBarPixels * kFruPerPixel;

inline double fruToMm(double fru) {
    return fru / kFruPerMm;
}
inline double mmToFru(double mm) {
    return mm * kFruPerMm;
}
inline double fruToPixels(double fru) {
    return fru / kFruPerPixel;
}
inline double pixelsToFru(double px) {
    return px * kFruPerPixel;
}

// `fru` on the designer's grid: whole FRU, and the nearest multiple of `step` when step > 0.
double snapFru(double fru, double step);

}  // namespace portiva::report::designer
