#include "xbase/file/lock_retry.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace xbase {

namespace {

constexpr int kQuickAttempts = 8;
// How long a waiter for a briefly held lock goes on trying on the processor before it sleeps
// in the kernel. A lock that several processes take for a few microseconds each (the index of a
// journal every booking appends to) changes hands many times within this span; a waiter that slept
// instead would be woken only tens of microseconds after the lock was free, and the lock would wait
// for its next holder that long every time. A lock held for long costs its waiters this span
// once.
constexpr std::chrono::microseconds kSpin{1000};
// The kernel waits between attempts on the processor, and those attempts after each.
constexpr std::chrono::milliseconds kFirstSlice{2};
constexpr std::chrono::milliseconds kLastSlice{64};
constexpr std::chrono::microseconds kSpinAfterSlice{200};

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

// Attempts spaced by pauses on the processor for at most span, giving the processor up between
// them: on a busy machine the holder may be waiting for it.
bool spinAttempts(File& file, std::int64_t start, std::int64_t length, LockKind kind,
                  std::chrono::steady_clock::duration span) {
    const auto until = std::chrono::steady_clock::now() + span;
    do {
        pauseBriefly();
        if (file.tryLock(start, length, kind)) return true;
        sched_yield();
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

}  // namespace

// Most locks are held for a few microseconds (one record or one index update), so a few more
// attempts close behind the first usually get the lock without the cost of sleeping in the
// kernel and being woken.
bool lockBriefly(File& file, std::int64_t start, std::int64_t length, LockKind kind) {
    return file.tryLock(start, length, kind) || quickAttempts(file, start, length, kind);
}

// Any lock: the quick attempts, then the wait in the kernel. A briefly held lock: attempts on
// the processor for a moment (kSpin), then waits in the kernel in slices. A waiter asleep in
// the kernel is woken some time after the lock is free, while one trying on the processor
// takes it at once: so that the sleeper is not outrun by such waiters every time, it comes
// back to try on the processor for a short while after each slice. The slices grow, so that
// a lock held for long after all costs its waiters little.
bool lockWithRetry(File& file, std::int64_t start, std::int64_t length, LockKind kind,
                   std::chrono::milliseconds retry, bool* waited, LockHold hold) {
    using Clock = std::chrono::steady_clock;
    if (waited) *waited = false;
    if (file.tryLock(start, length, kind)) return true;
    if (retry.count() == 0) return false;
    if (hold == LockHold::Any) {
        if (quickAttempts(file, start, length, kind)) return true;
        if (waited) *waited = true;
        return file.waitLock(start, length, kind, retry);
    }
    const bool endless = retry.count() < 0;
    const auto deadline = Clock::now() + (endless ? Clock::duration::zero() : retry);
    auto left = [&] { return endless ? Clock::duration::max() : deadline - Clock::now(); };
    Clock::duration spin = kSpin;
    std::chrono::milliseconds slice = kFirstSlice;
    for (;;) {
        if (spinAttempts(file, start, length, kind, std::min(spin, left()))) return true;
        if (left() <= Clock::duration::zero()) return false;
        if (waited) *waited = true;
        const auto wait = endless ? slice
                                  : std::clamp(std::chrono::ceil<std::chrono::milliseconds>(left()),
                                               std::chrono::milliseconds(1), slice);
        if (file.waitLock(start, length, kind, wait)) return true;
        if (left() <= Clock::duration::zero()) return false;
        spin = kSpinAfterSlice;
        slice = std::min(slice * 2, kLastSlice);
    }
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
