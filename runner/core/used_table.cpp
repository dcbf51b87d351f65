#include "runner/core/used_table.h"

#include "xbase/session/cdx_work_area.h"

namespace portiva {

UsedTable::UsedTable(TableCatalog& catalog, std::string_view name, const TableOpen& how)
    : session_(catalog.session()), caller_(session_.currentNumber()) {
    area_ = session_.area(TableCatalog::aliasOf(name, how));
    if (!area_) {
        area_ = &catalog.open(name, how);
        openedHere_ = true;
        return;
    }
    if (!how.tag.empty()) {
        previousOrder_ = area_->indexes().orderName();
        area_->indexes().setOrder(how.tag);  // nothing changed yet when this throws
        reordered_ = true;
    }
    session_.select(area_->number());
}

UsedTable::~UsedTable() {
    if (openedHere_) {
        session_.close(area_->alias());
    } else if (reordered_) {
        // The previous order was set before, so setting it again finds its tag; should the
        // index fail now, the borrowed area keeps the procedure's order, which a destructor
        // cannot report: the next use of that order reports the index's error itself.
        try {
            area_->indexes().setOrder(previousOrder_);
        } catch (...) {
        }
    }
    session_.select(caller_);
}

}  // namespace portiva
