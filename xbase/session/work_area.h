// Public header of the table engine.
//
// A work area: one table open under an alias in a session, with its record pointer.
//
// The work area owns its `Table` (and so its file handle and locks) and the current record's
// bytes. Navigation runs in record order, or in the order of a `RecordOrder` plugged in by the
// index layer; records that are deleted (when the session hides them) or that do not match
// the filter are skipped by top, bottom and skip, not by goTo. At the end of file the record
// number is count + 1 and the fields read blank.
//
// Shared use: the count is re-read from the file whenever navigation reaches the end or
// starts anew (top, bottom, goTo past the known end), and the record itself whenever the
// pointer moves and after a lock. A replace on a record this area has not locked takes a
// record lock for the change (retried for the session's retry time, error 109 otherwise),
// re-reads the record, applies the change and releases the lock again. Every change starts
// from the record as the file has it whenever another handle may write it (shared use, or a
// second view of the table in this process), so that no other view's change is overwritten.
// Belongs to one session, used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/expr/expr_compiled.h"
#include "xbase/expr/value.h"
#include "xbase/table/table.h"

namespace xbase {

class CdxWorkAreaIndex;
class Session;

class WorkArea {
  public:
    WorkArea(Session& session, int number, std::string alias, std::unique_ptr<Table> table,
             std::string canonicalPath);
    ~WorkArea();

    int number() const { return number_; }
    const std::string& alias() const { return alias_; }
    const std::string& canonicalPath() const { return canonical_; }
    Table& table() { return *table_; }
    const TableStructure& structure() const { return table_->structure(); }

    // Navigation.
    void goTop();
    void goBottom();
    void goTo(std::uint32_t recno);  // error 5 outside 1..count
    void skip(std::int64_t n = 1);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool found() const { return found_; }
    void setFound(bool found) { found_ = found; }
    std::uint32_t recno() const { return recno_; }
    std::uint32_t recCount();
    bool deleted() const;

    // The current record's bytes (blank at end of file).
    const std::string& record() const { return record_; }
    // Re-reads the current record from the file.
    void refresh();

    // Field values of the current record. Unknown names: error 12.
    int fieldIndex(std::string_view name) const;
    const Field& field(int index) const;
    void value(int index, Value& out);
    Value value(std::string_view name);

    // Changes of the current record (error 4 at end of file).
    void replace(std::string_view name, const Value& v);
    void replace(const std::vector<std::pair<std::string, Value>>& changes);
    std::uint32_t appendBlank();
    // Appends a record with these values (under one header lock); positions on it.
    std::uint32_t append(const std::vector<std::pair<std::string, Value>>& values);
    void deleteRecord();
    void recall();

    // All user fields of the current record (memo fields when withMemo), and back.
    std::vector<Value> scatter(bool withMemo = true);
    void gather(const std::vector<Value>& values, bool withMemo = true);
    // The same through the session's variables named like the fields (SCATTER/GATHER MEMVAR):
    // gather takes the fields whose variable exists and leaves the others as they are.
    void scatterToVariables(bool withMemo = true);
    void gatherFromVariables(bool withMemo = true);

    // Filter: an expression text, or none. Takes effect at the next movement.
    void setFilter(std::optional<std::string> text);
    const Expression* filter() const { return filter_ ? &*filter_ : nullptr; }
    void setOrder(RecordOrder* order) { order_ = order; }
    // The structural index and the tag order of this area (cdx_work_area.h).
    CdxWorkAreaIndex& indexes() { return *index_; }
    // Moves to the first visible record at or after recno in the current order (for seeks);
    // false and end of file when there is none (or recno is 0).
    bool seekFrom(std::uint32_t recno);

    // Locks (true on success). Without multiple locks, a record lock first releases the others.
    bool lockRecord(std::uint32_t recno = 0);  // 0 = current record
    bool lockHeader();
    bool lockFile();
    // The same for commands that lock on their own: failing with 109 (record) or 108 (file).
    void requireRecordLock(std::uint32_t recno = 0);
    void requireFileLock();
    void unlockRecord(std::uint32_t recno);
    void unlockAll();

    void pack();
    void zap();
    void flush(bool force = false);

  private:
    bool visible();
    bool load(std::uint32_t recno, bool sequential = false);
    void setEof();
    std::uint32_t firstFrom(std::uint32_t recno, int direction, bool fresh = false);
    std::uint32_t step(std::uint32_t recno, int direction);
    template <typename Change>
    void change(Change&& apply);
    void requireRecord() const;
    void applyValues(std::string& rec, const std::vector<std::pair<std::string, Value>>& values);

    Session& session_;
    int number_;
    std::string alias_;
    std::unique_ptr<Table> table_;
    std::string canonical_;
    std::string record_;
    std::uint32_t recno_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    bool found_ = false;
    std::optional<Expression> filter_;
    RecordOrder* order_ = nullptr;
    std::unique_ptr<CdxWorkAreaIndex> index_;  // destroyed before the table
};

}  // namespace xbase
