/*
 * Takes a byte-range lock by polling: one immediate attempt, then more with doubling pauses until
 * the retry time is used up.
 */
#include "xbase/lock_retry.h"

#include <algorithm>
#include <thread>

namespace xbase {

bool lockWithRetry(File& file, std::int64_t start, std::int64_t length, LockKind kind,
                   std::chrono::milliseconds retry) {
    using Clock = std::chrono::steady_clock;
    if (file.tryLock(start, length, kind)) return true;
    const auto deadline = Clock::now() + retry;
    auto pause = std::chrono::microseconds(200);
    // A negative retry waits without limit; zero gives up after the first attempt.
    while (retry.count() < 0 || Clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        if (file.tryLock(start, length, kind)) return true;
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace xbase
