// Skip marks: label positions of a sheet that are left empty.
//
// One table of 32 × 32 flags per designer process (held by the designer's context), one flag per
// label position, column and row counted from 1. A set flag leaves that position white and takes
// no record for it, on every sheet drawn while it is set (a partly used sheet of labels). The
// preview toggles marks; the print command and the preview clear them. All clear at start-up.
// Single-threaded.
#pragma once

#include <bitset>

namespace plenvo {

class SkipMarks {
  public:
    static constexpr int kMaxColumns = 32;
    static constexpr int kMaxRows = 32;

    // Positions outside 1..32 are never marked.
    bool isSet(int column, int row) const {
        return inRange(column, row) && bits_[index(column, row)];
    }
    void set(int column, int row, bool on = true) {
        if (inRange(column, row)) bits_[index(column, row)] = on;
    }
    void toggle(int column, int row) { set(column, row, !isSet(column, row)); }
    void clear() { bits_.reset(); }

  private:
    static bool inRange(int column, int row) {
        return column >= 1 && column <= kMaxColumns && row >= 1 && row <= kMaxRows;
    }
    static std::size_t index(int column, int row) {
        return static_cast<std::size_t>((row - 1) * kMaxColumns + (column - 1));
    }
    std::bitset<kMaxColumns * kMaxRows> bits_;
};

}  // namespace plenvo
