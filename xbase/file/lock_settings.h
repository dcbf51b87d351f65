// Public header of the table engine.
//
// The lock settings of a session: how long a lock is retried, whether several records may be
// locked at once. They belong to the session; every table, memo file and index it opened
// reads them at each lock attempt through a reference, so that a change takes effect at the
// next attempt everywhere and nothing keeps a stale copy. A table opened outside a session
// with a fixed retry time holds settings of its own.
#pragma once

#include <chrono>
#include <memory>

namespace xbase {

struct LockSettings {
    // How long a lock is waited for; zero: one attempt; negative: without end.
    std::chrono::milliseconds retry{2000};
    // Several records may be locked at once (else a record lock first releases the others).
    bool multiLocks = true;

    static std::shared_ptr<const LockSettings> fixed(std::chrono::milliseconds retry) {
        auto s = std::make_shared<LockSettings>();
        s->retry = retry;
        return s;
    }
};

}  // namespace xbase
