/*
 * Turns counted steps into whole pixels and reports whether the visible width differs.
 */
#include "runner/core/progress_bar_state.h"

#include <algorithm>
#include <cmath>

namespace portiva {

bool ProgressBarState::start(double steps) {
    // Written as a negation so that NaN is refused too.
    if (!(steps >= 1)) return false;
    linecount = 0;
    totallines = steps;
    pixelperatom = std::round(kBarPixels / steps * 10000.0) / 10000.0;
    width = 0;
    return true;
}

bool ProgressBarState::update(std::optional<double> steps) {
    linecount = steps ? *steps : linecount + 1;
    const double pixels = std::floor(linecount * pixelperatom);
    // Rounding can overshoot: 700 steps give 0.4286 per step, and 700 x 0.4286 = 300.02 is held at
    // 300.
    const int next = static_cast<int>(std::clamp(pixels, 0.0, double(kBarPixels)));
    if (next == width) return false;
    width = next;
    return true;
}

}  // namespace portiva
