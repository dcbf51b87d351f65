// A blocking wait for an open-file-description lock, with a time-out.
//
// The kernel queues the waiter and hands it the lock as soon as the holder releases it, so a
// waiter does not lose every race against a holder that takes the lock again a few
// microseconds after releasing it (which polling at intervals does). The time-out is a timer
// of the calling thread that interrupts the wait with a signal (a real-time signal whose
// handler does nothing; installed once for the process, without SA_RESTART, and only when the
// program has not given that signal a handler of its own). The signal is unblocked for the
// calling thread during the wait only. The timer repeats every few milliseconds after the
// time-out, so a signal that arrives just before the thread blocks cannot leave it waiting.
#pragma once

#include <fcntl.h>

#include <chrono>

namespace xbase {

enum class LockWait { Locked, TimedOut, Unavailable };

// Waits for the lock fl describes on fd; a negative time-out waits without end.
// Unavailable: the blocking wait cannot be used here (no timer or signal to be had, or the
// kernel refused the blocking call, for instance with a deadlock report); the caller then
// polls for the rest of its time.
LockWait waitForLock(int fd, struct flock& fl, std::chrono::milliseconds timeout);

}  // namespace xbase
