/*
 * Replaces the program's global operator new and delete with malloc and free and counts the calls
 * of new, which heapAllocations() reports.
 */
#include "counting_new.h"

#include <cstdlib>
#include <new>

namespace {

std::uint64_t allocations = 0;  // one thread allocates while a benchmark runs

}  // namespace

std::uint64_t xbase::bench::heapAllocations() {
    return allocations;
}

void* operator new(std::size_t n) {
    ++allocations;
    // malloc(0) may return null, which would pass for a failed allocation, so a request for zero
    // bytes asks for one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
