// Heap allocations of the whole benchmark program, counted by its replacement of the global
// operator new (counting_new.cpp); benchmarks report their share per operation.
#pragma once

#include <cstdint>

namespace xbase::bench {

std::uint64_t heapAllocations();

}  // namespace xbase::bench
