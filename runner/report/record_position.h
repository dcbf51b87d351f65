// Where the record pointer of a session's current work area stood, to put it back there: a
// layout's first pass of two, or a print from a preview, starts again where the first run did.
//
// `restore` goes back to the record, or past the last record when the pointer stood at the
// end; it restores the work area that was current when the position was taken, and does
// nothing when that area is closed since. Errors of the table (the record is gone) are thrown.
// A plain value over a session it borrows.
#pragma once

#include <cstdint>

#include "xbase/session/session.h"

namespace portiva::report {

class RecordPosition {
  public:
    explicit RecordPosition(xbase::Session& session);
    void restore() const;

  private:
    xbase::Session& session_;
    int area_;
    std::uint32_t recno_ = 0;  // 0: at the end
};

}  // namespace portiva::report
