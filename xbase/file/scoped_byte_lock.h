// A byte-range lock held for a scope: taken with the retry time (lock_retry.h), released when
// the scope ends, on every way out. The engine's own short locks (the header of an append, the
// memo allocation) use it; whether it was had is asked with held(), the caller throws its own
// error number. Not taken at all with take = false (a file used alone needs no lock, or the
// lock is taken later with acquire or acquireBriefly); release lets it go early.
#pragma once

#include <chrono>
#include <cstdint>

#include "xbase/file/lock_retry.h"

namespace xbase {

class ScopedByteLock {
  public:
    ScopedByteLock(File& file, std::int64_t start, std::int64_t length, LockKind kind,
                   std::chrono::milliseconds retry, bool take = true)
        : file_(file), start_(start), length_(length), kind_(kind) {
        if (take) acquire(retry);
    }
    ~ScopedByteLock() { release(); }
    ScopedByteLock(const ScopedByteLock&) = delete;
    ScopedByteLock& operator=(const ScopedByteLock&) = delete;

    // Takes the lock when it is not held yet: with the retry time, or with the quick attempts
    // only (no wait). Whether it is held now.
    bool acquire(std::chrono::milliseconds retry) {
        if (!held_) held_ = lockWithRetry(file_, start_, length_, kind_, retry);
        return held_;
    }
    bool acquireBriefly() {
        if (!held_) held_ = lockBriefly(file_, start_, length_, kind_);
        return held_;
    }

    // Lets the lock go before the scope ends.
    void release() {
        if (held_) file_.unlock(start_, length_);
        held_ = false;
    }

    bool held() const { return held_; }

  private:
    File& file_;
    std::int64_t start_, length_;
    LockKind kind_;
    bool held_ = false;
};

}  // namespace xbase
