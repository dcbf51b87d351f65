// Taking a byte-range lock with the session's retry time.
//
// One attempt, further attempts on the processor (a few, or for up to a millisecond for a lock
// every holder keeps only briefly), then a wait for the lock of at most the retry time
// (File::waitLock: in the kernel for real files, so a waiter gets the lock as soon as it is
// free). A retry time of zero means one attempt; a negative one waits without end.
// `lockBriefly` makes only the first attempt and a few quick ones close behind it, never the
// wait: for a lock that must not be waited for while another is held. Stateless.
#pragma once

#include <chrono>
#include <cstdint>

#include "xbase/file/file.h"

namespace xbase {

// How long every holder keeps the lock. Any: a waiter makes a few quick attempts, then sleeps
// in the kernel (a record or header lock may be held across a whole booking). Brief: each
// holder keeps it for one short step (one index update), so the waiter goes on trying on the
// processor for up to a millisecond before it sleeps.
enum class LockHold { Any, Brief };

// waited (when given) tells whether it came to the wait: another held the lock past the
// attempts on the processor.
bool lockWithRetry(File& file, std::int64_t start, std::int64_t length, LockKind kind,
                   std::chrono::milliseconds retry, bool* waited = nullptr,
                   LockHold hold = LockHold::Any);
bool lockBriefly(File& file, std::int64_t start, std::int64_t length, LockKind kind);

}  // namespace xbase
