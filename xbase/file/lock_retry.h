// Taking a byte-range lock with the session's retry time.
//
// One attempt, then attempts at short, growing intervals until the retry time has passed.
// A retry time of zero means one attempt; a negative one waits without end. Stateless.
#pragma once

#include <chrono>
#include <cstdint>

#include "xbase/file/file.h"

namespace xbase {

bool lockWithRetry(File& file, std::int64_t start, std::int64_t length, LockKind kind,
                   std::chrono::milliseconds retry);

}  // namespace xbase
