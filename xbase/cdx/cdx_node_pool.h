// Memory for the decoded nodes of one index file's cache.
//
// Nodes come in blocks of one size from chunks of 2 MiB that the kernel is asked to back with
// huge pages (madvise; where it does not, they are ordinary memory): a descent through nodes
// spread over a cache of tens of megabytes then finds their address translations in the
// processor far more often than with a 4 KiB page per node or two. Each block starts on a cache
// line. A freed block goes back to the pool's free list, never to the system while the pool
// lives. The pool lives while its owner holds it or any node of it is alive (a count of its
// own, plain like the nodes': one thread at a time).
#pragma once

#include <cstddef>
#include <vector>

namespace xbase {

class CdxNodePool {
  public:
    // A pool of blocks of blockSize bytes, held once by the caller.
    static CdxNodePool* create(std::size_t blockSize);
    CdxNodePool(const CdxNodePool&) = delete;
    CdxNodePool& operator=(const CdxNodePool&) = delete;

    void* allocate();
    void deallocate(void* block);
    void retain() { ++refs_; }
    // The last release frees the pool with all its chunks.
    void release();

  private:
    explicit CdxNodePool(std::size_t blockSize);
    ~CdxNodePool();
    void grow();

    std::size_t blockSize_;
    std::size_t refs_ = 1;
    void* free_ = nullptr;  // each free block holds the next one's address
    std::vector<void*> chunks_;
};

}  // namespace xbase
