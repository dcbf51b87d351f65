// A table a procedure needs for a while: "use it if it is not open, close it only if we
// opened it", as one scoped object.
//
// The constructor looks for a work area under the table's alias in the catalog's session. When
// there is one, the procedure borrows it: it is selected and, when a tag is asked for, ordered
// by that tag. When there is none, the catalog opens the table (shared or read-only, under the
// tag). The destructor undoes exactly that, on every way out, errors included: a table opened
// here is closed, a borrowed one gets its previous order back; the caller's current area is
// selected again in both cases. The record pointer of a borrowed table is the procedure's to
// keep or restore. Errors of the open (missing table, unknown tag) leave the session as it was.
#pragma once

#include <string>
#include <string_view>

#include "runner/core/table_catalog.h"

namespace portiva {

class UsedTable {
  public:
    UsedTable(TableCatalog& catalog, std::string_view name, const TableOpen& how = {});
    ~UsedTable();
    UsedTable(const UsedTable&) = delete;
    UsedTable& operator=(const UsedTable&) = delete;

    xbase::WorkArea& area() { return *area_; }
    xbase::WorkArea* operator->() { return area_; }
    // Whether the table was opened here (and is closed again by the destructor).
    bool openedHere() const { return openedHere_; }

  private:
    xbase::Session& session_;
    int caller_;
    xbase::WorkArea* area_ = nullptr;
    bool openedHere_ = false;
    bool reordered_ = false;
    std::string previousOrder_;
};

}  // namespace portiva
