#include "xbase/file/lock_wait.h"

#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace xbase {
namespace {

using Clock = std::chrono::steady_clock;

// Repeated interruptions after the time-out, for a signal that came before the wait blocked.
constexpr long kRepeatNs = 2'000'000;

void interrupted(int) {}

// The signal that interrupts a wait, or 0 when the program uses it for something else.
// The disposition of a signal is the process's; it is set here once and never changed back.
int interruptSignal() {
    static int signo = 0;
    static std::once_flag once;
    std::call_once(once, [] {
        const int candidate = SIGRTMIN + 4;
        struct sigaction old {};
        if (::sigaction(candidate, nullptr, &old) != 0) return;
        if (old.sa_handler != SIG_DFL && old.sa_handler != interrupted) return;
        struct sigaction sa {};
        sa.sa_handler = interrupted;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;  // no SA_RESTART: the lock call returns with EINTR
        if (::sigaction(candidate, &sa, nullptr) == 0) signo = candidate;
    });
    return signo;
}

timespec toTimespec(std::chrono::nanoseconds ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns.count() / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(ns.count() % 1'000'000'000);
    return ts;
}

// A timer of the calling thread, deleted with the object.
class ThreadTimer {
  public:
    explicit ThreadTimer(int signo) {
        sigevent ev{};
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = signo;
        ev._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
        ok_ = ::timer_create(CLOCK_MONOTONIC, &ev, &timer_) == 0;
    }
    ~ThreadTimer() {
        if (ok_) ::timer_delete(timer_);
    }
    bool start(std::chrono::nanoseconds after) {
        itimerspec spec{};
        spec.it_value = toTimespec(std::max(after, std::chrono::nanoseconds(1)));
        spec.it_interval.tv_nsec = kRepeatNs;
        return ok_ && ::timer_settime(timer_, 0, &spec, nullptr) == 0;
    }

  private:
    timer_t timer_{};
    bool ok_ = false;
};

// The signal unblocked for the calling thread while the object lives.
class Unblocked {
  public:
    explicit Unblocked(int signo) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signo);
        ::pthread_sigmask(SIG_UNBLOCK, &set, &previous_);
    }
    ~Unblocked() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

  private:
    sigset_t previous_;
};

}  // namespace

LockWait waitForLock(int fd, struct flock& fl, std::chrono::milliseconds timeout) {
    if (timeout.count() < 0) {
        while (::fcntl(fd, F_OFD_SETLKW, &fl) != 0)
            if (errno != EINTR) return LockWait::Unavailable;
        return LockWait::Locked;
    }
    const int signo = interruptSignal();
    if (signo == 0) return LockWait::Unavailable;
    const auto deadline = Clock::now() + timeout;
    // The timer goes before the signal is blocked again, so that no interruption it caused
    // reaches the program's own calls afterwards.
    Unblocked unblocked(signo);
    ThreadTimer timer(signo);
    if (!timer.start(deadline - Clock::now())) return LockWait::Unavailable;
    while (::fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
        if (errno != EINTR) return LockWait::Unavailable;
        if (Clock::now() >= deadline) return LockWait::TimedOut;
    }
    return LockWait::Locked;
}

}  // namespace xbase
