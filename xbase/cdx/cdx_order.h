// Public header of the table engine.
//
// Navigation in the order of one tag, and seeks by key.
//
// A `CdxOrder` is the `RecordOrder` a work area uses when a tag is its current order; it
// borrows the index and the tag, which must outlive it. It keeps a cursor on the entry of the
// record it last returned, so that skipping reads only the leaf it is on (and the next one at
// a leaf's end). Every call runs in a read scope of the index file: when another process
// changed the index since, the cursor finds its place again from its key, never from a
// dropped node. A record the cursor does not know is keyed from the table first. A move that
// stays inside the cursor's leaf goes on without looking at the counter for a short moment
// (CdxFile::kTrust) after the last look, like a reader that looked just before the change.
// Descending tags walk the tree backwards. Deleted records and filters are the work area's
// business: the order yields every record with a key.
// One thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/cdx/cdx_index.h"
#include "xbase/expr/value.h"
#include "xbase/table/table_observer.h"

namespace xbase {

class CdxOrder : public RecordOrder {
  public:
    // Error 114 for a tag that cannot be used (CdxTag::requireUsable).
    CdxOrder(CdxIndex& index, CdxTag& tag) : index_(index), tag_(tag) { tag.requireUsable(); }

    CdxTag& tag() const { return tag_; }

    std::uint32_t first() override;
    std::uint32_t last() override;
    std::uint32_t next(std::uint32_t recno) override;
    std::uint32_t previous(std::uint32_t recno) override;

    // SEEK: the first record in this order whose key matches value. exact: character
    // values must match the whole key (trailing blanks aside), else a key matches every
    // value it begins with. found false: recno is the record a near seek stops at (the next
    // in order), 0 at the end.
    struct SeekResult {
        std::uint32_t recno = 0;
        bool found = false;
    };
    SeekResult seek(const Value& value, bool exact);

    // The record of the greatest key (in ascending key order, whatever the tag's direction)
    // that sorts below bound: for character bounds, keys whose first bytes are below it.
    // 0 when none. keyBelow steps on to the next smaller key from there.
    std::uint32_t lastBelow(const Value& bound);
    std::uint32_t keyBelow();

    // The key of the entry the cursor is on (empty when none), and whether it matches what
    // the last seek looked for.
    std::string_view currentKey() const;
    bool currentMatchesSeek() const;

  private:
    template <class F>
    auto reading(F body);
    bool stepInLeaf(std::uint32_t recno, bool forwardInTree);
    std::uint32_t nextFrom(std::uint32_t recno);
    std::uint32_t previousFrom(std::uint32_t recno);
    SeekResult seekIn(const Value& value, bool exact);
    std::uint32_t keyBelowIn();
    bool place(std::uint32_t recno, bool& exact);
    bool revalidate();
    std::uint32_t settle(bool ok);
    bool forward(CdxTree::Position& p);
    bool backward(CdxTree::Position& p);

    CdxIndex& index_;
    CdxTag& tag_;
    CdxTree::Position pos_;
    std::string key_;
    std::uint32_t recno_ = 0;
    std::string record_;
    std::string probe_;
    std::string seekPrefix_;
};

}  // namespace xbase
