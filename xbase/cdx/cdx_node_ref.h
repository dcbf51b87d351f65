// A counted handle of a decoded index node, for one thread.
//
// The node cache, the positions of the trees and the paths of their changes hold nodes by
// `CdxNodeRef` (may edit) or `CdxConstNodeRef` (reads only). Like a shared pointer, a node
// lives while a handle holds it, and `useCount` tells whether anybody but the cache and an
// editor holds it (which decides whether it may be edited in place). Unlike one, the count is a
// plain integer next to the node: no atomic operation, which on the descent of every update
// would wait for the writes before it to reach memory. So handles of one node must stay in
// one thread at a time, as the index file that hands them out does (cdx_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <new>

#include "xbase/cdx/cdx_node.h"
#include "xbase/cdx/cdx_node_pool.h"

namespace xbase {

namespace detail {
struct CdxNodeBox {
    CdxNode node;
    std::uint32_t refs = 1;
    CdxNodePool* pool = nullptr;  // where the box came from; nullptr: the heap
};
}  // namespace detail

template <bool Const>
class BasicCdxNodeRef {
    using Node = std::conditional_t<Const, const CdxNode, CdxNode>;

  public:
    BasicCdxNodeRef() = default;
    BasicCdxNodeRef(std::nullptr_t) {}
    BasicCdxNodeRef(const BasicCdxNodeRef& o) : box_(o.box_) { retain(); }
    BasicCdxNodeRef(BasicCdxNodeRef&& o) noexcept : box_(std::exchange(o.box_, nullptr)) {}
    // A handle that may edit converts into one that reads, never the other way.
    template <bool C>
    requires(Const && !C) BasicCdxNodeRef(const BasicCdxNodeRef<C>& o) : box_(o.box_) { retain(); }
    template <bool C>
    requires(Const && !C) BasicCdxNodeRef(BasicCdxNodeRef<C>&& o)
    noexcept : box_(std::exchange(o.box_, nullptr)) {}
    ~BasicCdxNodeRef() { release(); }

    BasicCdxNodeRef& operator=(BasicCdxNodeRef o) noexcept {
        std::swap(box_, o.box_);
        return *this;
    }

    // A new node holding value, held by this handle alone: from pool (which it holds while it
    // lives), or from the heap without one.
    static BasicCdxNodeRef make(CdxNode value, CdxNodePool* pool = nullptr) {
        BasicCdxNodeRef r;
        if (!pool) {
            r.box_ = new detail::CdxNodeBox{std::move(value)};
            return r;
        }
        void* block = pool->allocate();
        try {
            r.box_ = new (block) detail::CdxNodeBox{std::move(value), 1, pool};
        } catch (...) {
            pool->deallocate(block);
            throw;
        }
        pool->retain();
        return r;
    }

    Node* get() const { return box_ ? &box_->node : nullptr; }
    Node& operator*() const { return box_->node; }
    Node* operator->() const { return &box_->node; }
    explicit operator bool() const { return box_ != nullptr; }
    std::size_t useCount() const { return box_ ? box_->refs : 0; }

    template <bool C>
    bool operator==(const BasicCdxNodeRef<C>& o) const {
        return box_ == o.box_;
    }
    bool operator==(std::nullptr_t) const { return box_ == nullptr; }

  private:
    template <bool>
    friend class BasicCdxNodeRef;
    void retain() {
        if (box_) ++box_->refs;
    }
    void release() {
        if (box_ && --box_->refs == 0) {
            if (CdxNodePool* pool = box_->pool) {
                box_->~CdxNodeBox();
                pool->deallocate(box_);
                pool->release();
            } else {
                delete box_;
            }
        }
        box_ = nullptr;
    }

    detail::CdxNodeBox* box_ = nullptr;
};

using CdxNodeRef = BasicCdxNodeRef<false>;
using CdxConstNodeRef = BasicCdxNodeRef<true>;

}  // namespace xbase
