// The record pointer of a work area, put back when the object goes: for procedures that search
// or walk a table the caller has open and must leave where the caller had it (also at the end
// of the file). The area must outlive the object.
#pragma once

#include <cstdint>

#include "xbase/session/work_area.h"

namespace portiva {

class KeptPosition {
  public:
    explicit KeptPosition(xbase::WorkArea& area)
        : area_(area), recno_(area.recno()), eof_(area.eof()) {}
    ~KeptPosition() {
        try {
            if (!eof_ && recno_ >= 1 && recno_ <= area_.recCount()) {
                area_.goTo(recno_);
            } else {
                area_.goBottom();
                if (!area_.eof()) area_.skip();
            }
        } catch (const std::exception&) {
            // Putting the pointer back is a courtesy to the caller; a table that can no longer
            // be read reports itself at the caller's next access.
        }
    }
    KeptPosition(const KeptPosition&) = delete;
    KeptPosition& operator=(const KeptPosition&) = delete;

  private:
    xbase::WorkArea& area_;
    std::uint32_t recno_;
    bool eof_;
};

}  // namespace portiva
