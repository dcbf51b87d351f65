#include "xbase/cdx/cdx_order.h"

#include "xbase/base/error.h"

namespace xbase {

// Runs body in an unlocked read scope, again from the start when another process's change
// came in between, and under the lock from the start after a few such rounds.
template <class F>
auto CdxOrder::reading(F body) {
    for (int attempt = 0;; ++attempt) {
        try {
            CdxFile::ReadScope scope(index_.file(), attempt >= 3);
            return body();
        } catch (const CdxFile::Restart&) {
            if (attempt >= 3) throw Error(err::kFileInUseByOther, "Index wird laufend geändert");
        }
    }
}

bool CdxOrder::stepInLeaf(std::uint32_t recno, bool forwardInTree) {
    if (recno == 0 || recno != recno_ || !tag_.tree().current(pos_) ||
        !index_.file().recentlyChecked())
        return false;
    if (tag_.tree().recno(pos_) != recno || tag_.tree().key(pos_) != std::string_view(key_))
        return false;
    if (forwardInTree ? pos_.index + 1 >= pos_.leaf->size() : pos_.index == 0) return false;
    pos_.index += forwardInTree ? 1 : std::size_t(-1);
    settle(true);
    return true;
}

bool CdxOrder::forward(CdxTree::Position& p) {
    return tag_.descending() ? tag_.tree().previous(p) : tag_.tree().next(p);
}

bool CdxOrder::backward(CdxTree::Position& p) {
    return tag_.descending() ? tag_.tree().next(p) : tag_.tree().previous(p);
}

std::uint32_t CdxOrder::settle(bool ok) {
    if (!ok) {
        pos_ = {};
        key_.clear();
        recno_ = 0;
        return 0;
    }
    key_.assign(tag_.tree().key(pos_));
    recno_ = tag_.tree().recno(pos_);
    return recno_;
}

std::string_view CdxOrder::currentKey() const {
    return key_;
}

bool CdxOrder::currentMatchesSeek() const {
    return recno_ != 0 && std::string_view(key_).substr(0, seekPrefix_.size()) == seekPrefix_;
}

// Brings a cursor that outlived a change of the index back to its entry (or, when that is
// gone, to the entry after it in key order). False when nothing is there.
bool CdxOrder::revalidate() {
    if (tag_.tree().current(pos_)) return true;
    if (recno_ == 0) return false;
    return tag_.tree().seek(key_, recno_, false, pos_);
}

// Puts the cursor on recno's entry; exact false: on the entry after where recno's key would
// be (the record is not in the tag) or nowhere.
bool CdxOrder::place(std::uint32_t recno, bool& exact) {
    exact = false;
    if (recno != 0 && recno == recno_ && revalidate()) {
        exact = tag_.tree().recno(pos_) == recno && std::string_view(key_) == tag_.tree().key(pos_);
        return true;
    }
    Table& table = index_.table();
    if (recno > table.recordCount()) table.recordCount(true);
    if (recno == 0 || !table.readRecord(recno, record_)) return false;
    const bool keyed = tag_.keyOf(index_.context(), record_, recno, probe_);
    if (!tag_.tree().seek(probe_, recno, false, pos_)) return false;
    exact = keyed && tag_.tree().recno(pos_) == recno && tag_.tree().key(pos_) == probe_;
    return true;
}

std::uint32_t CdxOrder::first() {
    return reading([&] {
        return settle(tag_.descending() ? tag_.tree().last(pos_) : tag_.tree().first(pos_));
    });
}

std::uint32_t CdxOrder::last() {
    return reading([&] {
        return settle(tag_.descending() ? tag_.tree().first(pos_) : tag_.tree().last(pos_));
    });
}

std::uint32_t CdxOrder::next(std::uint32_t recno) {
    if (stepInLeaf(recno, !tag_.descending())) return recno_;
    return reading([&] { return nextFrom(recno); });
}

std::uint32_t CdxOrder::previous(std::uint32_t recno) {
    if (stepInLeaf(recno, tag_.descending())) return recno_;
    return reading([&] { return previousFrom(recno); });
}

std::uint32_t CdxOrder::nextFrom(std::uint32_t recno) {
    bool exact = false;
    if (!place(recno, exact)) {
        // Past every key: in a descending walk that is before the first, so the last entry.
        return settle(tag_.descending() && recno != 0 && tag_.tree().last(pos_));
    }
    if (!tag_.descending()) return settle(exact ? tag_.tree().next(pos_) : true);
    // Descending: the entry placed on is after recno in key order; the next one is before.
    return settle(tag_.tree().previous(pos_));
}

std::uint32_t CdxOrder::previousFrom(std::uint32_t recno) {
    bool exact = false;
    if (!place(recno, exact))
        return settle(!tag_.descending() && recno != 0 && tag_.tree().last(pos_));
    if (tag_.descending()) return settle(exact ? tag_.tree().next(pos_) : true);
    return settle(tag_.tree().previous(pos_));
}

CdxOrder::SeekResult CdxOrder::seek(const Value& value, bool exact) {
    return reading([&] { return seekIn(value, exact); });
}

CdxOrder::SeekResult CdxOrder::seekIn(const Value& value, bool exact) {
    const CdxKeyFormat& f = tag_.format();
    std::string prefix = cdxSearchKey(f, value);
    if (f.type == CdxKeyType::Character && exact) prefix.resize(f.length, ' ');
    CdxTree& tree = tag_.tree();
    std::string bound = prefix;
    bool ok;
    if (!tag_.descending()) {
        bound.resize(f.length, '\0');
        ok = tree.seek(bound, 0, false, pos_);
    } else {
        bound.resize(f.length, '\xFF');
        ok = tree.seek(bound, 0xFFFFFFFF, true, pos_) ? tree.previous(pos_) : tree.last(pos_);
    }
    seekPrefix_ = prefix;
    SeekResult r;
    r.recno = settle(ok);
    r.found = ok && currentMatchesSeek();
    return r;
}

std::uint32_t CdxOrder::lastBelow(const Value& bound) {
    std::string b = cdxSearchKey(tag_.format(), bound);
    b.resize(tag_.format().length, '\0');
    return reading([&] {
        CdxTree& tree = tag_.tree();
        const bool ok = tree.seek(b, 0, false, pos_) ? tree.previous(pos_) : tree.last(pos_);
        return settle(ok);
    });
}

std::uint32_t CdxOrder::keyBelow() {
    if (stepInLeaf(recno_, false)) return recno_;
    return reading([&] { return keyBelowIn(); });
}

std::uint32_t CdxOrder::keyBelowIn() {
    if (!revalidate()) return settle(false);
    // On the entry, or (when it went away) on the one after it: either way the next smaller
    // key is the one before.
    return settle(tag_.tree().previous(pos_));
}

}  // namespace xbase
