// The page geometry record `tPageDat`: the label and the sheet of labels.
//
// One instance per designer process. Lengths are 1/10000 inch. The label size, gaps, margins,
// labels across and down and the layout flags travel with the template as its label-size and
// page-layout records; the default font for new text elements does not (the main window fills it
// at start-up). Single-threaded.
#pragma once

#include <QString>
#include <cstdint>

namespace plenvo {

class tPageDat {
  public:
    std::int32_t hgap = 0;     // horizontal gap between labels side by side
    std::int32_t vgap = 0;     // vertical gap between labels one above the other
    std::int32_t lmargin = 0;  // left margin of the label block on the sheet
    std::int32_t tmargin = 0;  // top margin of the label block on the sheet
    std::uint8_t across = 1;   // label columns, 1 to 32
    std::uint8_t down = 1;     // label rows, 1 to 32
    std::int32_t flags = 0;    // layout flags (flag::kLayout...)
    std::int32_t width = 0;    // label width
    std::int32_t height = 0;   // label height
    QString fontName;          // default font of new text elements
    std::int32_t fontSize = 0;
    std::uint32_t fontColor = 0;
    std::uint8_t fontStyle = 0;
    std::uint8_t fontCharset = 0;

    double hgapInch() const;
    double vgapInch() const;
    double lmarginInch() const;
    double tmarginInch() const;
    double widthInch() const;
    double heightInch() const;
    void setHgapInch(double inch);
    void setVgapInch(double inch);
    void setLmarginInch(double inch);
    void setTmarginInch(double inch);
    void setWidthInch(double inch);
    void setHeightInch(double inch);

    // The area the labels cover on the sheet, 1/10000 inch; in 64 bits, since 32 labels of a
    // size read from a file need more than 32.
    std::int64_t blockWidth() const {
        return std::int64_t(hgap) * (across - 1) + std::int64_t(width) * across;
    }
    std::int64_t blockHeight() const {
        return std::int64_t(vgap) * (down - 1) + std::int64_t(height) * down;
    }
    double blockWidthInch() const;
    double blockHeightInch() const;

    // Gaps and margins 0, one label across and down, no layout flags; label size and default
    // font stay.
    void reset();
};

}  // namespace plenvo
