// Public header of the table engine.
//
// Scoped locks on a work area's table: a record lock, the header lock and the file lock.
//
// Each is taken in the constructor, waited for as long as the session's retry time is at that
// moment, and failed with the platform's error: 109 for a record or the header, 108 for the
// file. The destructor releases what the constructor took, on every way out, errors included;
// a lock that was held already when the scope began (by an enclosing scope, or because the
// table is used exclusively or the whole file is locked) is left as it was. Changes made under
// a lock take the index and memo locks they need themselves, for as long as they need them.
// A record lock follows the session's multiple-locks setting (without it, the area's other
// record locks are released first). After a record or file lock is taken, the area's current
// record is read again from the file. One thread at a time, like the area.
#pragma once

#include <cstdint>

#include "xbase/session/work_area.h"

namespace xbase {

class RecordLock {
  public:
    // recno 0: the area's current record.
    explicit RecordLock(WorkArea& area, std::uint32_t recno = 0);
    ~RecordLock();
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    std::uint32_t recno() const { return recno_; }

  private:
    WorkArea& area_;
    std::uint32_t recno_;
    bool taken_ = false;
};

class HeaderLock {
  public:
    explicit HeaderLock(WorkArea& area);
    ~HeaderLock();
    HeaderLock(const HeaderLock&) = delete;
    HeaderLock& operator=(const HeaderLock&) = delete;

  private:
    WorkArea& area_;
    bool taken_ = false;
};

class FileLock {
  public:
    explicit FileLock(WorkArea& area);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    WorkArea& area_;
    bool taken_ = false;
};

}  // namespace xbase
