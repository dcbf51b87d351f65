/*
 * Acquires a lock in each constructor unless the table reports it as held, and records in taken_
 * whether the destructor has anything to release.
 */
#include "xbase/session/scoped_locks.h"

#include <string>

#include "xbase/base/error.h"

namespace xbase {

RecordLock::RecordLock(WorkArea& area, std::uint32_t recno)
    : area_(area), recno_(recno ? recno : area.recno()) {
    if (area_.table().isRecordLocked(recno_)) return;
    area_.requireRecordLock(recno_);
    taken_ = true;
}

RecordLock::~RecordLock() {
    if (taken_) area_.unlockRecord(recno_);
}

HeaderLock::HeaderLock(WorkArea& area) : area_(area) {
    if (area_.table().isHeaderLocked()) return;
    // lockHeader reports failure by returning false, where the two require calls throw, so the
    // error is raised here and taken_ stays false.
    if (!area_.lockHeader())
        throw Error(err::kRecordInUse,
                    "Tabellenkopf wird von anderem benutzt: " + area_.table().path());
    taken_ = true;
}

HeaderLock::~HeaderLock() {
    if (taken_) area_.table().unlockHeader();
}

FileLock::FileLock(WorkArea& area) : area_(area) {
    if (area_.table().isFileLocked()) return;
    area_.requireFileLock();
    taken_ = true;
}

FileLock::~FileLock() {
    if (taken_) area_.table().unlockFile();
}

}  // namespace xbase
