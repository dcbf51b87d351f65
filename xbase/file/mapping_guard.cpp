#include "xbase/file/mapping_guard.h"

#include <setjmp.h>
#include <signal.h>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace xbase {
namespace {

// The jump target of the guarded copy running on this thread, if any.
thread_local sigjmp_buf* tGuard = nullptr;

// The disposition before ours, for a SIGBUS that is not a guarded copy's. Written once, before
// the handler is installed.
struct sigaction gPrevious {};

void onBus(int signo, siginfo_t* info, void* context) {
    if (sigjmp_buf* guard = tGuard) {
        tGuard = nullptr;
        siglongjmp(*guard, 1);
    }
    if (gPrevious.sa_flags & SA_SIGINFO) {
        if (gPrevious.sa_sigaction) gPrevious.sa_sigaction(signo, info, context);
        return;
    }
    if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
        gPrevious.sa_handler(signo);
        return;
    }
    // The default action: returning re-runs the faulting access, which now ends the process.
    ::signal(SIGBUS, SIG_DFL);
}

bool installed() {
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_sigaction = onBus;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
        ok = ::sigaction(SIGBUS, &sa, &gPrevious) == 0;
    });
    return ok;
}

// The streamed lines are ordered before whatever this thread writes next.
void storeFence() {
#if defined(__x86_64__)
    _mm_sfence();
#endif
}

void streamCopy(unsigned char* to, const unsigned char* from, std::size_t n) {
#if defined(__x86_64__)
    constexpr std::size_t kLine = 64;
    const std::size_t head = (kLine - reinterpret_cast<std::uintptr_t>(to) % kLine) % kLine;
    if (n < head + kLine) {
        std::memcpy(to, from, n);
        return;
    }
    std::memcpy(to, from, head);
    std::size_t at = head;
    for (; at + kLine <= n; at += kLine)
        for (std::size_t q = 0; q < kLine; q += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + at + q),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + q)));
    storeFence();
    std::memcpy(to + at, from + at, n - at);
#else
    std::memcpy(to, from, n);
#endif
}

// The copy itself; `lines` writes whole aligned cache lines past the cache where it can.
template <bool lines>
bool guarded(void* to, const void* from, std::size_t n) {
    if (!installed()) return false;
    sigjmp_buf guard;
    if (sigsetjmp(guard, 0) != 0) {         // the handler cleared tGuard
        if constexpr (lines) storeFence();  // lines streamed before the fault land first
        return false;
    }
    tGuard = &guard;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if constexpr (lines)
        streamCopy(static_cast<unsigned char*>(to), static_cast<const unsigned char*>(from), n);
    else
        std::memcpy(to, from, n);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    tGuard = nullptr;
    return true;
}

}  // namespace

bool guardedCopy(void* to, const void* from, std::size_t n) {
    return guarded<false>(to, from, n);
}

bool guardedStore(void* to, const void* from, std::size_t n) {
    return guarded<true>(to, from, n);
}

}  // namespace xbase
