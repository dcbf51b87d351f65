/*
 * Rounds lengths to the designer's grid, first to the step, then to whole FRU.
 */
#include "runner/report/designer/design_units.h"

#include <cmath>

namespace portiva::report::designer {

double snapFru(double fru, double step) {
    if (step > 0) fru = std::round(fru / step) * step;
    return std::round(fru);
}

}  // namespace portiva::report::designer
