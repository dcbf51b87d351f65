// A record lock of a table held for a scope, for the engine's own short locks (a change that
// locks its record by itself, a look at a record another process may be writing): taken with
// the table's retry time unless the record is locked already, released when the scope ends
// on every way out, and only when it was taken here. Whether it is held is asked with held();
// the caller decides what a lock it could not get means. Procedures use scoped_locks.h.
#pragma once

#include <cstdint>

#include "xbase/table/table.h"

namespace xbase {

class TableRecordLock {
  public:
    TableRecordLock(Table& table, std::uint32_t recno) : table_(table), recno_(recno) {
        if (table_.isRecordLocked(recno_)) {
            held_ = true;
            return;
        }
        held_ = taken_ = table_.lockRecord(recno_);
    }
    ~TableRecordLock() {
        if (taken_) table_.unlockRecord(recno_);
    }
    TableRecordLock(const TableRecordLock&) = delete;
    TableRecordLock& operator=(const TableRecordLock&) = delete;

    bool held() const { return held_; }
    // Whether this scope took the lock (it was not held before).
    bool taken() const { return taken_; }

  private:
    Table& table_;
    std::uint32_t recno_;
    bool held_ = false;
    bool taken_ = false;
};

}  // namespace xbase
