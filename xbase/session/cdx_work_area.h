// Public header of the table engine.
//
// The index side of a work area: its structural index, the tag that is its current order,
// and SEEK.
//
// Every work area owns one `CdxWorkAreaIndex`, made with the area and destroyed before the
// area's table: it opens the structural index of the table (when the table says it has one)
// and keeps the `CdxOrder` of the current tag plugged into the area. `SET ORDER TO tag`
// switches the area's navigation to that tag (record order again for an empty name).
// `seek` finds the first visible record (deleted and filtered records skipped as the session
// says) whose key matches; without one, FOUND() is false and the area stands at the end of
// file, or with a near seek on the record that follows in key order. Creating a tag creates
// the structural index when the table has none. A table opened read-only whose header
// announces a structural index that is not there opens without it (nothing can go stale
// while nothing is written) and says so in `warning`; any other open refuses it (1707).
// One thread at a time, like its area.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "xbase/cdx/cdx_index.h"
#include "xbase/cdx/cdx_order.h"

namespace xbase {

class WorkArea;

class CdxWorkAreaIndex {
  public:
    CdxWorkAreaIndex(WorkArea& area, FileSystem& fs, const FunctionRegistry& functions);
    ~CdxWorkAreaIndex();

    // The structural index, nullptr when the table has none.
    CdxIndex* index() { return index_.get(); }
    // Why the structural index is missing although the table announces one, or "".
    const std::string& warning() const { return warning_; }
    // The current order's tag name, empty in record order.
    std::string orderName() const;
    CdxOrder* order() { return order_ ? &*order_ : nullptr; }

    // SET ORDER TO: Error 1683 for an unknown tag, 26 without any index.
    void setOrder(std::string_view tag);
    // SEEK in the current order (or in tag, which then stays the order only for this seek).
    // Error 26 without an order. Sets the area's FOUND().
    bool seek(const Value& key, bool exact, bool near, std::string_view tag = {});

    // INDEX ON (the table must be open exclusively), DELETE TAG, REINDEX.
    CdxTag& createTag(const CdxTagSpec& wanted);
    void deleteTag(std::string_view tag);
    void reindex();

  private:
    WorkArea& area_;
    FileSystem& fs_;
    const FunctionRegistry& functions_;
    std::unique_ptr<CdxIndex> index_;
    std::string warning_;
    std::optional<CdxOrder> order_;
};

}  // namespace xbase
