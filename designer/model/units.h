// Lengths of the designer.
//
// Positions and sizes are whole numbers of 1/10000 inch in templates and in memory; the user
// interface shows millimetres; drawing turns inches into device pixels. Every rounding of the
// designer goes to the nearest whole number with halves to the even neighbour, so that the same
// length always lands on the same pixel on screen, in the preview and on paper.
#pragma once

#include <cmath>
#include <cstdint>

namespace plenvo {

inline constexpr double kUnitsPerInch = 10000.0;
inline constexpr double kMmPerInch = 25.4;

// Nearest whole number, halves to the even neighbour.
inline std::int64_t roundHalfEven(double v) {
    const double r = std::nearbyint(v);  // the default rounding mode rounds halves to even
    return static_cast<std::int64_t>(r);
}

inline double unitsToInch(std::int32_t units) {
    return units / kUnitsPerInch;
}
inline std::int32_t inchToUnits(double inch) {
    return static_cast<std::int32_t>(roundHalfEven(inch * kUnitsPerInch));
}

}  // namespace plenvo
