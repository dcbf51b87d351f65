// The current element record `tItemDat`.
//
// One instance per designer process (held by the designer's context), through which the store
// reads and writes records, the painter draws them and the dialogs edit them. Positions and sizes
// are 1/10000 inch; (posx, posy) is the anchor corner of the element's box, which corner follows
// from the orientation (0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right), and sizex, sizey
// are the box's extents along the page's x and y axes. Single-threaded.
#pragma once

#include <QString>
#include <cstdint>

namespace plenvo {

// The box an element covers, in 1/10000 inch, all four bounds inclusive.
struct ItemBox {
    std::int32_t left, top, right, bottom;
    bool contains(std::int32_t x, std::int32_t y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

class tItemDat {
  public:
    std::uint8_t action = 0;
    QString text;
    QString fname;
    std::int32_t fsize = 0;
    std::uint32_t fcolor = 0;
    std::uint8_t fstyle = 0;
    std::uint8_t fchset = 0;
    std::uint8_t orient = 0;
    std::int32_t posx = 0, posy = 0, sizex = 0, sizey = 0;
    std::int16_t subcmd = 0;
    std::int16_t len = 0;
    std::int16_t fwidth = 0;
    std::int32_t flags = 0;

    double posxInch() const;
    double posyInch() const;
    double sizexInch() const;
    double sizeyInch() const;
    void setPosxInch(double inch);
    void setPosyInch(double inch);
    void setSizexInch(double inch);
    void setSizeyInch(double inch);

    // Barcode type: the low byte of subcmd; setting masks the type with 0x7F.
    int barcodeType() const { return subcmd & 0xFF; }
    void setBarcodeType(int type) { subcmd = static_cast<std::int16_t>(type & 0x7F); }

    // Expression alignment: 0 left, 1 centred, 2 right. Centre wins if both bits are set.
    int alignment() const;
    void setAlignment(int alignment);

    // The element's box as the orientation places it around the anchor corner.
    ItemBox box() const;
};

}  // namespace plenvo
