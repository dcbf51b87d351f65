// A byte-range lock held for a scope: taken with the retry time (lock_retry.h), released when
// the scope ends, on every way out. The engine's own short locks (the header of an append, the
// memo allocation) use it; whether it was had is asked with held(), the caller throws its own
// error number. Not taken at all with take = false (a file used alone needs no lock).
#pragma once

#include <chrono>
#include <cstdint>

#include "xbase/file/lock_retry.h"

namespace xbase {

class ScopedByteLock {
  public:
    ScopedByteLock(File& file, std::int64_t start, std::int64_t length, LockKind kind,
                   std::chrono::milliseconds retry, bool take = true)
        : file_(file), start_(start), length_(length) {
        held_ = take && lockWithRetry(file, start, length, kind, retry);
    }
    ~ScopedByteLock() {
        if (held_) file_.unlock(start_, length_);
    }
    ScopedByteLock(const ScopedByteLock&) = delete;
    ScopedByteLock& operator=(const ScopedByteLock&) = delete;

    bool held() const { return held_; }

  private:
    File& file_;
    std::int64_t start_, length_;
    bool held_ = false;
};

}  // namespace xbase
