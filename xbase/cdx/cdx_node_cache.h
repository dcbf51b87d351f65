// The decoded nodes of one index file, kept within a memory budget.
//
// Nodes are found by page offset, in a table with a slot for every page up to the highest one
// cached (a lookup is one step). The budget counts what a node takes on the heap (its page
// image, keys and numbers, and the bookkeeping around it) and the table. When a node would
// take the cache over its budget, leaves go until a quarter of the budget is free again, taken
// in page order from where the last eviction stopped; interior nodes, which every descent
// needs, stay unless they alone fill the cache. Pages past what a table of half the budget can
// hold are not cached. A node handed out stays valid for whoever holds it after it left the
// cache. `exclusive` gives the cached node itself for editing when nobody else holds it: an
// edited node must then be stored (or the cache cleared) before the next lookup. One thread
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "xbase/cdx/cdx_node.h"
#include "xbase/cdx/cdx_node_ref.h"

namespace xbase {

class CdxNodeCache {
  public:
    // Room for the three tags of a table of a million records, decoded.
    static constexpr std::size_t kDefaultBudget = std::size_t(128) << 20;

    explicit CdxNodeCache(std::size_t budget = kDefaultBudget);
    ~CdxNodeCache();
    CdxNodeCache(const CdxNodeCache&) = delete;
    CdxNodeCache& operator=(const CdxNodeCache&) = delete;

    // A new node holding value, from the cache's pool (cdx_node_pool.h); not cached until put.
    CdxNodeRef make(CdxNode value) { return CdxNodeRef::make(std::move(value), pool_); }

    // The node at offset, nullptr when it is not cached.
    const CdxNodeRef* find(std::uint32_t offset) const;
    // Asks the processor for the slot of offset ahead of a find (no effect on the cache).
    void prefetch(std::uint32_t offset) const {
        if (const std::size_t i = offset / kCdxPageSize; i < slots_.size())
            __builtin_prefetch(&slots_[i]);
    }
    // For reading ahead: the cache's handle of the node at offset (nullptr when none; copy it
    // to keep the node) and, for a leaf, where its keys were when it was cached, so that they
    // can be asked for together with the node. The place is a hint only (an edit since may
    // have moved the keys): to prefetch, never to read.
    struct Peek {
        const CdxNodeRef* node = nullptr;
        const char* keys = nullptr;
        std::size_t keyBytes = 0;
    };
    Peek peek(std::uint32_t offset) const {
        const std::size_t i = offset / kCdxPageSize;
        if (i >= slots_.size() || !slots_[i].node) return {};
        return {&slots_[i].node, slots_[i].keys, slots_[i].keyBytes};
    }
    // Caches node (replacing what was cached at its offset), making room first.
    void put(const CdxNodeRef& node);
    void erase(std::uint32_t offset);
    void clear();
    // The cached node held by `held` and the cache alone, for editing in place; else a copy
    // of *held (not cached until put).
    CdxNodeRef exclusive(const CdxConstNodeRef& held);

    std::size_t bytes() const { return bytes_ + slots_.capacity() * sizeof(Entry); }
    std::size_t size() const { return count_; }

  private:
    struct Entry {
        CdxNodeRef node;
        const char* keys = nullptr;  // of a leaf, as last put
        std::uint32_t keyBytes = 0;
        std::uint32_t bytes = 0;
    };
    void makeRoom(std::size_t incoming);

    CdxNodePool* pool_;
    std::size_t budget_;
    std::size_t bytes_ = 0;  // of the nodes
    std::size_t count_ = 0;
    std::size_t hand_ = 0;      // the slot the next eviction starts from
    std::vector<Entry> slots_;  // by offset / kCdxPageSize
};

}  // namespace xbase
