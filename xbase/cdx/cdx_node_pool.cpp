#include "xbase/cdx/cdx_node_pool.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define XBASE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XBASE_POOL_ASAN 1
#endif
#endif
#ifdef XBASE_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace xbase {

namespace {

constexpr std::size_t kChunk = std::size_t(2) << 20;  // one huge page
constexpr std::size_t kLine = 64;

// Under AddressSanitizer a free block is poisoned (but for the link it holds), so that a use
// of a node after its last handle let go is reported as it would be on the heap.
void poison(void* block, std::size_t size, bool on) {
#ifdef XBASE_POOL_ASAN
    char* p = static_cast<char*>(block) + sizeof(void*);
    if (on)
        ASAN_POISON_MEMORY_REGION(p, size - sizeof(void*));
    else
        ASAN_UNPOISON_MEMORY_REGION(p, size - sizeof(void*));
#else
    (void)block, (void)size, (void)on;
#endif
}

}  // namespace

CdxNodePool* CdxNodePool::create(std::size_t blockSize) {
    return new CdxNodePool((blockSize + kLine - 1) / kLine * kLine);
}

CdxNodePool::CdxNodePool(std::size_t blockSize) : blockSize_(blockSize) {}

CdxNodePool::~CdxNodePool() {
    for (void* c : chunks_) {
        poison(c, kChunk, false);
        std::free(c);
    }
}

void CdxNodePool::release() {
    if (--refs_ == 0) delete this;
}

void CdxNodePool::grow() {
    void* chunk = std::aligned_alloc(kChunk, kChunk);
    if (!chunk) throw std::bad_alloc();
    // A hint: without huge pages the chunk is ordinary memory, so its answer does not matter.
    (void)::madvise(chunk, kChunk, MADV_HUGEPAGE);
    chunks_.push_back(chunk);
    char* base = static_cast<char*>(chunk);
    for (std::size_t at = kChunk / blockSize_ * blockSize_; at >= blockSize_;) {
        at -= blockSize_;
        *reinterpret_cast<void**>(base + at) = free_;
        free_ = base + at;
        poison(base + at, blockSize_, true);
    }
}

void* CdxNodePool::allocate() {
    if (!free_) grow();
    void* block = free_;
    free_ = *static_cast<void**>(block);
    poison(block, blockSize_, false);
    return block;
}

void CdxNodePool::deallocate(void* block) {
    *static_cast<void**>(block) = free_;
    free_ = block;
    poison(block, blockSize_, true);
}

}  // namespace xbase
