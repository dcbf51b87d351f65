/*
 * Runs lockWithRetry against a real file and measures the time each call takes. In each test one
 * handle keeps a lock while another handle waits for it, both within one process. That works
 * because the locks belong to the open file description, not to the process.
 */
#include "xbase/file/lock_retry.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "xbase/session/test_support.h"

namespace xbase {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class LockWaitTest : public testing::TempDir {
  protected:
    void SetUp() override {
        TempDir::SetUp();
        spit(path("f"), "x");
    }
    // Each call opens the file again. Two locks taken through one handle never conflict, so a
    // holder and its waiter need a handle each.
    std::unique_ptr<File> handle() { return fs_.open(path("f"), OpenMode::ReadWrite); }
    PosixFileSystem fs_;
};

// A waiter gets the lock when the holder lets go, or gives up when its time is over; the
// time-out of one thread's wait does not end another's.
TEST_F(LockWaitTest, WaitsUntilReleasedOrTimedOut) {
    struct Case {
        const char* name;
        std::chrono::milliseconds retry;
        std::chrono::milliseconds heldFor;  // negative: held throughout
        bool locked;
        // The measured wait must lie in [atLeast, below). A 200 ms hold has 195 ms as its lower
        // bound because the releasing thread may begin its sleep before start is taken.
        std::chrono::milliseconds atLeast, below;
    } cases[] = {
        {"released in time", 3000ms, 200ms, true, 195ms, 1500ms},
        {"held too long", 300ms, -1ms, false, 295ms, 1500ms},
        {"no retry", 0ms, -1ms, false, 0ms, 100ms},
        {"without end", -1ms, 200ms, true, 195ms, 1500ms},
    };
    for (const Case& c : cases) {
        auto holder = handle();
        auto waiter = handle();
        ASSERT_TRUE(holder->tryLock(10, 1, LockKind::Exclusive));
        std::thread release;
        if (c.heldFor.count() >= 0)
            release = std::thread([&] {
                std::this_thread::sleep_for(c.heldFor);
                holder->unlock(10, 1);
            });
        const auto start = Clock::now();
        EXPECT_EQ(lockWithRetry(*waiter, 10, 1, LockKind::Shared, c.retry), c.locked) << c.name;
        const auto waited = Clock::now() - start;
        // The thread uses holder and c by reference, so it has to end before this pass of the loop
        // does.
        if (release.joinable()) release.join();
        EXPECT_GE(waited, c.atLeast) << c.name;
        EXPECT_LT(waited, c.below) << c.name;
    }
}

TEST_F(LockWaitTest, ThreadsTimeOutEachOnItsOwnClock) {
    auto holder = handle();
    // Covers bytes 1 and 2, one for each waiter, so the two wait for the holder and never for each
    // other.
    ASSERT_TRUE(holder->tryLock(1, 2, LockKind::Exclusive));
    std::chrono::nanoseconds shortWait{}, longWait{};
    std::thread longer([&] {
        auto mine = handle();
        const auto start = Clock::now();
        EXPECT_FALSE(lockWithRetry(*mine, 2, 1, LockKind::Exclusive, 600ms));
        longWait = Clock::now() - start;
    });
    auto mine = handle();
    const auto start = Clock::now();
    EXPECT_FALSE(lockWithRetry(*mine, 1, 1, LockKind::Exclusive, 150ms));
    shortWait = Clock::now() - start;
    // After the join longWait can be read without a race.
    longer.join();
    EXPECT_GE(shortWait, 145ms);
    EXPECT_LT(shortWait, 500ms);
    EXPECT_GE(longWait, 595ms);
}

// The wait leaves the thread's signal mask as it found it, also when the program blocks every
// signal in that thread.
TEST_F(LockWaitTest, LeavesTheSignalMaskAsItWas) {
    auto holder = handle();
    auto waiter = handle();
    ASSERT_TRUE(holder->tryLock(5, 1, LockKind::Exclusive));
    sigset_t all, before, blocked, after;
    sigfillset(&all);
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, &all, &before), 0);
    // Read back because the kernel silently leaves SIGKILL and SIGSTOP out of the mask, so the
    // comparison below cannot use the full set.
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &blocked), 0);  // all the system allows
    const auto start = Clock::now();
    EXPECT_FALSE(lockWithRetry(*waiter, 5, 1, LockKind::Exclusive, 100ms));
    EXPECT_LT(Clock::now() - start, 1000ms);
    // Restores the old mask and fetches, in the same call, the one the wait left behind.
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, &before, &after), 0);
    for (int s = 1; s <= SIGRTMAX; ++s)
        EXPECT_EQ(sigismember(&after, s), sigismember(&blocked, s)) << s;
}

}  // namespace
}  // namespace xbase
