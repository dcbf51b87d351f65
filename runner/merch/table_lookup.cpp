/*
 * Finds one record by key in a code table and lets a caller-supplied function turn it into text.
 * Each lookup opens or borrows the table, saves the position if it was borrowed, seeks, and reads
 * while the record is still current; destructors then undo the borrowing.
 */
#include "runner/merch/table_lookup.h"

#include <memory>

#include "runner/core/runner_context.h"
#include "runner/core/used_table.h"
#include "runner/merch/kept_position.h"
#include "runner/util/byte_text.h"
#include "xbase/base/error.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {
namespace {

// Opens the table for good (it stays open after the lookup) unless it is open already.
void keepOpen(TableCatalog& catalog, const LookupTable& t) {
    xbase::Session& session = catalog.session();
    if (session.area(TableCatalog::aliasOf(t.table))) return;
    const int caller = session.currentNumber();
    catalog.open(t.table, TableOpen::lookup(t.tag));
    session.select(caller);
}

std::unique_ptr<UsedTable> use(TableCatalog& catalog, const LookupTable& t) {
    // Opening first makes UsedTable find the table already open and borrow it, so it is not closed
    // when the lookup ends.
    if (t.leaveOpen) keepOpen(catalog, t);
    return std::make_unique<UsedTable>(catalog, t.table, TableOpen::lookup(t.tag));
}

}  // namespace

std::optional<std::string> lookupRecord(RunnerContext& ctx, const LookupTable& t,
                                        const xbase::Value& key, const RecordText& read,
                                        Unopenable unopenable) {
    TableCatalog catalog(ctx.session(), ctx.globals());
    std::unique_ptr<UsedTable> used;
    try {
        used = use(catalog, t);
    } catch (const xbase::Error&) {
        if (unopenable == Unopenable::EmptyText) return std::string();
        throw;
    }
    xbase::WorkArea& area = used->area();
    // Declared after used and so destroyed before it, while the table is still held. A table
    // opened here has no earlier position to keep.
    std::optional<KeptPosition> kept;
    if (!used->openedHere()) kept.emplace(area);
    const bool exact = t.exact || ctx.evalSettings().exact;
    if (!area.indexes().seek(key, exact, false)) return std::nullopt;
    return read(area);
}

std::optional<xbase::Value> lookupField(RunnerContext& ctx, const LookupTable& table,
                                        const xbase::Value& key, const char* field) {
    xbase::Value out;
    // The value travels out through the capture; the empty text returned here only marks the
    // record as found.
    const auto found = lookupRecord(ctx, table, key, [&](xbase::WorkArea& a) {
        out = a.value(field);
        return std::string();
    });
    if (!found) return std::nullopt;
    return out;
}

std::string trimmedField(xbase::WorkArea& area, const char* field) {
    return trim(area.value(field).text());
}

std::string storedField(xbase::WorkArea& area, const char* field) {
    return area.value(field).text();
}

}  // namespace portiva
