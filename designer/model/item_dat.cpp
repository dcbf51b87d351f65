/*
 * Derives inches, alignment and the covered box from the record's integer fields, which remain the
 * single stored state. The inch setters round to whole units, so a value read back can differ:
 * 0.00004 inch becomes 0.
 */
#include "item_dat.h"

#include "template_columns.h"
#include "units.h"

namespace plenvo {

double tItemDat::posxInch() const {
    return unitsToInch(posx);
}
double tItemDat::posyInch() const {
    return unitsToInch(posy);
}
double tItemDat::sizexInch() const {
    return unitsToInch(sizex);
}
double tItemDat::sizeyInch() const {
    return unitsToInch(sizey);
}
void tItemDat::setPosxInch(double inch) {
    posx = inchToUnits(inch);
}
void tItemDat::setPosyInch(double inch) {
    posy = inchToUnits(inch);
}
void tItemDat::setSizexInch(double inch) {
    sizex = inchToUnits(inch);
}
void tItemDat::setSizeyInch(double inch) {
    sizey = inchToUnits(inch);
}

int tItemDat::alignment() const {
    if (flags & flag::kExprCentre) return 1;
    if (flags & flag::kExprRight) return 2;
    return 0;
}

void tItemDat::setAlignment(int alignment) {
    // Both bits go first, because a leftover centre bit would win over a new right setting. Values
    // other than 1 and 2 leave both clear, which reads as left.
    flags &= ~(flag::kExprCentre | flag::kExprRight);
    if (alignment == 1) flags |= flag::kExprCentre;
    if (alignment == 2) flags |= flag::kExprRight;
}

ItemBox tItemDat::box() const {
    // Orientations 1 and 2 anchor at the bottom, 2 and 3 at the right.
    const bool fromBottom = orient == 1 || orient == 2;
    const bool fromRight = orient == 2 || orient == 3;
    // With a right anchor, posx 10000 and sizex 3000 give left 7000 and right 10000, the anchor
    // itself.
    const std::int32_t left = fromRight ? posx - sizex : posx;
    const std::int32_t top = fromBottom ? posy - sizey : posy;
    return {left, top, left + sizex, top + sizey};
}

}  // namespace plenvo
