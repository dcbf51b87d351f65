/*
 * Saves the current work area's number and record number, and moves that area's pointer back on
 * request.
 */
#include "runner/report/record_position.h"

namespace portiva::report {

RecordPosition::RecordPosition(xbase::Session& session)
    : session_(session), area_(session.currentNumber()) {
    if (const xbase::WorkArea* area = session.area(area_)) recno_ = area->eof() ? 0 : area->recno();
}

void RecordPosition::restore() const {
    xbase::WorkArea* area = session_.area(area_);
    if (!area) return;
    if (recno_ != 0) return area->goTo(recno_);
    area->goBottom();
    // One skip past the last record; an empty table is at its end already.
    if (!area->eof()) area->skip();
}

}  // namespace portiva::report
