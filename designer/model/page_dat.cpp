/*
 * Converts the stored whole-number lengths to and from inches for callers that work in inches. The
 * block sizes come from blockWidth() and blockHeight() in 64 bits and are turned into a double
 * before the division, so the fraction survives: two columns of 40000 with a gap of 1250 give
 * 81250 units, or 8.125 inch.
 */
#include "page_dat.h"

#include "units.h"

namespace plenvo {

double tPageDat::hgapInch() const {
    return unitsToInch(hgap);
}
double tPageDat::vgapInch() const {
    return unitsToInch(vgap);
}
double tPageDat::lmarginInch() const {
    return unitsToInch(lmargin);
}
double tPageDat::tmarginInch() const {
    return unitsToInch(tmargin);
}
double tPageDat::widthInch() const {
    return unitsToInch(width);
}
double tPageDat::heightInch() const {
    return unitsToInch(height);
}
double tPageDat::blockWidthInch() const {
    return static_cast<double>(blockWidth()) / kUnitsPerInch;
}
double tPageDat::blockHeightInch() const {
    return static_cast<double>(blockHeight()) / kUnitsPerInch;
}
void tPageDat::setHgapInch(double inch) {
    hgap = inchToUnits(inch);
}
void tPageDat::setVgapInch(double inch) {
    vgap = inchToUnits(inch);
}
void tPageDat::setLmarginInch(double inch) {
    lmargin = inchToUnits(inch);
}
void tPageDat::setTmarginInch(double inch) {
    tmargin = inchToUnits(inch);
}
void tPageDat::setWidthInch(double inch) {
    width = inchToUnits(inch);
}
void tPageDat::setHeightInch(double inch) {
    height = inchToUnits(inch);
}

void tPageDat::reset() {
    hgap = vgap = lmargin = tmargin = 0;
    // One across and one down makes the block equal to a single label, since the gap factor
    // (across - 1) is then 0.
    across = down = 1;
    flags = 0;
}

}  // namespace plenvo
