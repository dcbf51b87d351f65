#include "xbase/cdx/cdx_node_cache.h"

#include <algorithm>

namespace xbase {

namespace {

// What the allocator keeps around each block.
constexpr std::size_t kBookkeeping = 16;

std::size_t heapBytes(const CdxNode& n) {
    return sizeof(detail::CdxNodeBox) + kBookkeeping +
           (n.keys.capacity() > 15 ? n.keys.capacity() : 0) +
           (n.recnos.capacity() + n.children.capacity()) * sizeof(std::uint32_t);
}

}  // namespace

CdxNodeCache::CdxNodeCache(std::size_t budget)
    : pool_(CdxNodePool::create(sizeof(detail::CdxNodeBox))), budget_(budget) {}

CdxNodeCache::~CdxNodeCache() {
    clear();
    pool_->release();
}

const CdxNodeRef* CdxNodeCache::find(std::uint32_t offset) const {
    const std::size_t i = offset / kCdxPageSize;
    return i < slots_.size() && slots_[i].node ? &slots_[i].node : nullptr;
}

namespace {

// Where a leaf's keys are, for reading them ahead (interior nodes are searched in their page).
void noteKeys(const CdxNode& n, const char*& keys, std::uint32_t& keyBytes) {
    keys = n.leaf() ? n.keys.data() : nullptr;
    keyBytes = n.leaf() ? static_cast<std::uint32_t>(n.keys.size()) : 0;
}

}  // namespace

void CdxNodeCache::put(const CdxNodeRef& node) {
    const std::size_t b = heapBytes(*node);
    const std::size_t i = node->offset / kCdxPageSize;
    if (i < slots_.size() && slots_[i].node) {
        Entry& e = slots_[i];
        bytes_ = bytes_ - e.bytes + b;
        e.bytes = static_cast<std::uint32_t>(b);
        if (e.node != node) e.node = node;
        noteKeys(*node, e.keys, e.keyBytes);
        if (bytes() > budget_) makeRoom(0);  // the node grew
        return;
    }
    // The table may take half the budget; pages beyond (an index of more than a gigabyte and
    // a half with the default budget) are read from the file every time.
    if (i >= budget_ / 2 / sizeof(Entry)) return;
    // Room for the node and for what a larger table takes.
    const std::size_t want =
        i < slots_.size() ? slots_.size() : std::max(i + 1, slots_.size() + slots_.size() / 2);
    makeRoom(b + (want > slots_.capacity() ? (want - slots_.capacity()) * sizeof(Entry) : 0));
    if (i >= slots_.size()) {
        slots_.reserve(want);
        slots_.resize(slots_.capacity());
    }
    slots_[i] = {node, nullptr, 0, static_cast<std::uint32_t>(b)};
    noteKeys(*node, slots_[i].keys, slots_[i].keyBytes);
    bytes_ += b;
    ++count_;
}

void CdxNodeCache::erase(std::uint32_t offset) {
    const std::size_t i = offset / kCdxPageSize;
    if (i >= slots_.size() || !slots_[i].node) return;
    bytes_ -= slots_[i].bytes;
    slots_[i] = {};
    --count_;
}

void CdxNodeCache::clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    bytes_ = 0;
    count_ = 0;
}

CdxNodeRef CdxNodeCache::exclusive(const CdxConstNodeRef& held) {
    if (const auto* cached = find(held->offset);
        cached && cached->get() == held.get() && held.useCount() == 2)
        return *cached;
    return make(*held);
}

void CdxNodeCache::makeRoom(std::size_t incoming) {
    if (bytes() + incoming <= budget_) return;
    const std::size_t target = budget_ - budget_ / 4;
    for (std::size_t visited = 0; visited < slots_.size() && bytes() > target; ++visited) {
        hand_ = (hand_ + 1) % slots_.size();
        Entry& e = slots_[hand_];
        if (e.node && e.node->leaf()) erase(e.node->offset);
    }
    if (bytes() > target) clear();
}

}  // namespace xbase
