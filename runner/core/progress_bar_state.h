// The counting of the application object's progress bar (class `ProgressBar`).
//
// The bar is 300 pixels long. `start` sets the number of steps (`totallines`), resets the steps
// done (`linecount`) and computes `pixelperatom` = 300 / steps rounded to 4 decimals; a count
// below 1 changes nothing. `update` counts one step, or sets the count given; the bar's width
// is the whole part of `linecount` x `pixelperatom`, at most 300. The window redraws the bar
// only when `update` says the width changed. A plain value; the window owns one.
#pragma once

#include <optional>

namespace portiva {

struct ProgressBarState {
    static constexpr int kBarPixels = 300;

    double totallines = 0;
    double linecount = 0;
    double pixelperatom = 0;
    int width = 0;

    // False (and nothing changed) for a count below 1.
    bool start(double steps);
    // True when the bar's width changed.
    bool update(std::optional<double> steps = std::nullopt);
};

}  // namespace portiva
