#include "xbase/file/lock_retry.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace xbase {

namespace {

constexpr int kQuickAttempts = 8;

// A short wait on the processor, about a microsecond.
void pauseBriefly() {
    for (int i = 0; i < 64; ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
    }
}

bool quickAttempts(File& file, std::int64_t start, std::int64_t length, LockKind kind) {
    for (int attempt = 0; attempt < kQuickAttempts; ++attempt) {
        pauseBriefly();
        if (file.tryLock(start, length, kind)) return true;
    }
    return false;
}

}  // namespace

// Most locks are held for a few microseconds (one record or one index update), so a few more
// attempts close behind the first usually get the lock without the cost of sleeping in the
// kernel and being woken.
bool lockBriefly(File& file, std::int64_t start, std::int64_t length, LockKind kind) {
    return file.tryLock(start, length, kind) || quickAttempts(file, start, length, kind);
}

// Only after the quick attempts the waiter blocks.
bool lockWithRetry(File& file, std::int64_t start, std::int64_t length, LockKind kind,
                   std::chrono::milliseconds retry, bool* waited) {
    if (waited) *waited = false;
    if (file.tryLock(start, length, kind)) return true;
    if (retry.count() == 0) return false;
    if (quickAttempts(file, start, length, kind)) return true;
    if (waited) *waited = true;
    return file.waitLock(start, length, kind, retry);
}

// The fallback for files that cannot wait in the kernel: a lock held by another process is
// usually held for microseconds (one record change), so the first millisecond of retrying only
// yields the processor between attempts; after that the attempts are spaced out with growing
// sleeps, so that a lock held for long costs little.
bool File::waitLock(std::int64_t start, std::int64_t length, LockKind kind,
                    std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    const auto deadline = begin + timeout;
    const auto spinUntil = begin + std::min<Clock::duration>(timeout, std::chrono::milliseconds(1));
    auto pause = std::chrono::microseconds(100);
    while (timeout.count() < 0 || Clock::now() < deadline) {
        if (timeout.count() >= 0 && Clock::now() < spinUntil) {
            sched_yield();
        } else {
            std::this_thread::sleep_for(pause);
            pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
        }
        if (tryLock(start, length, kind)) return true;
    }
    return false;
}

}  // namespace xbase
