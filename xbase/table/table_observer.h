// Hooks through which indexes follow a table.
//
// `TableObserver`: a table tells every registered observer of each appended record, each
// change of a record's fields (with the bytes before and after), each deletion and recall,
// and of pack and zap (after which an index is rebuilt). Calls come after the record is on
// disk and while the table still holds the lock the change was made under; `recordChecking`
// comes before, under the same lock, so that an index can refuse a key it must not take.
// An append that takes the table's header lock itself first asks every observer to take the
// lock of its own update (`lockForAppend`), and only then tries the header lock, without
// waiting for it: so an append waits for one lock, not for two one after the other. When the
// header is not free, the observers' locks are given up (`checkAbandoned`), the append waits
// for the header, and the observers lock under it in `recordChecking`, in the order every
// program takes them. No wait for the header lock while an observer's lock is held. The
// observers keep the locks of `lockForAppend` past `recordAppended` (their change published)
// and let them go in `appendFinished`, after the header lock: an appender that holds an index
// lock then never finds the header held by one that is done.
//
// `RecordOrder`: the order in which a work area navigates. Without one, a work area walks in
// record order. Record numbers are 1-based; 0 means "none".
// Observers and orders are owned elsewhere (by the index layer) and must outlive their
// registration.
#pragma once

#include <cstdint>
#include <string_view>

namespace xbase {

class TableObserver {
  public:
    virtual ~TableObserver() = default;
    virtual void recordAppended(std::uint32_t recno, std::string_view record) = 0;
    virtual void recordChanged(std::uint32_t recno, std::string_view before,
                               std::string_view after) = 0;
    virtual void deletionChanged(std::uint32_t recno, bool deleted, std::string_view record) = 0;
    virtual void tableRewritten() = 0;
    // Before a record is written: one to append (before is empty, recno the number it gets)
    // or a changed one. An observer refuses the change by throwing; nothing of the record is
    // written then.
    virtual void recordChecking(std::uint32_t /*recno*/, std::string_view /*before*/,
                                std::string_view /*after*/) {}
    // Before an append that takes the header lock itself, and before that lock: an observer
    // that will lock for the append takes its lock now, waiting for it with the retry time
    // (and refusing by throwing when it is not had), and says so; it holds it until
    // appendFinished or checkAbandoned. false: it needs no lock or takes it in recordChecking.
    virtual bool lockForAppend() { return false; }
    // The append is stored and the header lock released: the lock of lockForAppend goes.
    virtual void appendFinished() {}
    // The change a recordChecking let through was not made after all (a write failed), or the
    // lock of lockForAppend is given up.
    virtual void checkAbandoned() {}
    // Before pack or zap rewrites the table: an observer that could not follow refuses.
    virtual void rewriteChecking() {}
};

class RecordOrder {
  public:
    virtual ~RecordOrder() = default;
    virtual std::uint32_t first() = 0;
    virtual std::uint32_t last() = 0;
    virtual std::uint32_t next(std::uint32_t recno) = 0;
    virtual std::uint32_t previous(std::uint32_t recno) = 0;
};

}  // namespace xbase
