/*
 * Keeps a cursor on one table and edits the record under it. The cursor is the record number, a
 * buffer with that record's bytes and the two end flags, and these must change together. Moves
 * pick a start record and hand it to firstFrom, which loads and steps until a record passes the
 * deleted setting and the filter. Edits of an existing record go through change, which locks,
 * re-reads if others may have written, alters a copy, writes it and only then adopts it as the
 * buffer.
 */
#include "xbase/session/work_area.h"

#include "xbase/base/error.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"
#include "xbase/table/table_record_lock.h"

namespace xbase {

WorkArea::WorkArea(Session& session, int number, std::string alias, std::unique_ptr<Table> table,
                   std::string canonicalPath)
    : session_(session),
      number_(number),
      alias_(std::move(alias)),
      table_(std::move(table)),
      canonical_(std::move(canonicalPath)) {
    index_ = std::make_unique<CdxWorkAreaIndex>(*this, session_.fileSystem(), session_.functions());
    goTop();
}

WorkArea::~WorkArea() = default;

// The record number changes only after a successful read, so a failed load leaves recno_ where it
// was.
bool WorkArea::load(std::uint32_t recno, bool sequential) {
    if (!table_->readRecord(recno, record_, sequential)) return false;
    recno_ = recno;
    return true;
}

// Judges the bytes in record_, so the record must have been loaded first.
bool WorkArea::visible() {
    if (session_.settings().deletedHidden && record_[0] == kDeletedMark) return false;
    if (!filter_) return true;
    // The filter is evaluated with this area as the session's current one. The previous area must
    // come back on both the normal and the throwing path, or later commands would act on the wrong
    // area.
    const int previous = session_.swapCurrent(number_);
    try {
        const bool ok = filter_->evaluateCondition(session_);
        session_.swapCurrent(previous);
        return ok;
    } catch (...) {
        session_.swapCurrent(previous);
        throw;
    }
}

// End of file is a position one past the last record: with 10 records recno_ becomes 11. The blank
// buffer lets field reads there yield empty values instead of those of the last record loaded.
void WorkArea::setEof() {
    recno_ = table_->recordCount() + 1;
    record_ = table_->blankRecord();
    eof_ = true;
}

// Returns 0 when there is no further record in that direction.
std::uint32_t WorkArea::step(std::uint32_t recno, int direction) {
    if (order_) return direction > 0 ? order_->next(recno) : order_->previous(recno);
    if (direction < 0) return recno > 0 ? recno - 1 : 0;
    // The count is refreshed only when the known one would end the walk. At record 5 of 5, a
    // record appended elsewhere raises the count to 6 and the walk goes on; otherwise the result
    // is 0.
    if (recno + 1 > table_->recordCount()) table_->recordCount(true);
    return recno + 1 <= table_->recordCount() ? recno + 1 : 0;
}

// Returns the first visible record at or after the start in the given direction, or 0. Unreadable
// records are passed over like hidden ones. On 0 the cursor still stands on the last record
// loaded, so the caller has to reposition it.
std::uint32_t WorkArea::firstFrom(std::uint32_t recno, int direction, bool fresh) {
    // A new position (top, seek) starts from the record as the file has it when another
    // handle may write it; the read-ahead window serves the records a forward walk reaches
    // after it (and everything in exclusive use, where nobody else writes).
    bool sequential = direction > 0 && !(fresh && table_->othersMayWrite());
    while (recno != 0) {
        if (load(recno, sequential) && visible()) return recno;
        sequential = direction > 0;
        recno = step(recno, direction);
    }
    return 0;
}

void WorkArea::goTop() {
    const std::uint32_t count = table_->recordCount(true);
    const std::uint32_t start = order_ ? order_->first() : (count > 0 ? 1 : 0);
    bof_ = false;
    eof_ = false;
    // When no record is visible, both flags end up set; setEof sets only eof_, so bof_ follows by
    // hand.
    if (firstFrom(start, +1, true) == 0) {
        setEof();
        bof_ = true;
    }
}

void WorkArea::goBottom() {
    const std::uint32_t count = table_->recordCount(true);
    const std::uint32_t start = order_ ? order_->last() : count;
    bof_ = false;
    eof_ = false;
    // No fresh flag is needed here, since a backward walk never reads sequentially.
    if (firstFrom(start, -1) == 0) {
        setEof();
        bof_ = true;
    }
}

// A recno of 0 stands for no match and leads straight to end of file. If the record found is
// hidden, the next visible one is taken instead.
bool WorkArea::seekFrom(std::uint32_t recno) {
    if (recno > table_->recordCount()) table_->recordCount(true);  // appended by another view
    eof_ = bof_ = false;
    if (recno != 0 && firstFrom(recno, +1, true) != 0) return true;
    setEof();
    return false;
}

// Neither filter nor deleted setting is consulted, so a hidden record can be reached by number.
// The flags are cleared only once the load has succeeded.
void WorkArea::goTo(std::uint32_t recno) {
    if (recno > table_->recordCount()) table_->recordCount(true);
    if (recno < 1 || recno > table_->recordCount() || !load(recno))
        throw Error(err::kRecordOutOfRange,
                    "Satz außerhalb des Bereichs: " + std::to_string(recno));
    eof_ = bof_ = false;
}

void WorkArea::skip(std::int64_t n) {
    // Skipping by 0 stays on the record but reads it again.
    if (n == 0) return refresh();
    if (n > 0 && eof_) throw Error(err::kEndOfFile, "Dateiende erreicht: " + alias_);
    if (n < 0 && bof_) throw Error(err::kBeginningOfFile, "Dateianfang erreicht: " + alias_);
    const int direction = n > 0 ? +1 : -1;
    if (direction > 0) bof_ = false;
    for (std::int64_t i = 0; i < (n > 0 ? n : -n); ++i) {
        std::uint32_t start;
        // From end of file, one step back means the last record itself, not the one before it, so
        // the start is not passed through step.
        if (eof_ && direction < 0) {
            const std::uint32_t count = table_->recordCount(true);
            start = order_ ? order_->last() : count;
        } else {
            start = step(recno_, direction);
        }
        eof_ = false;
        if (firstFrom(start, direction) != 0) continue;
        if (direction > 0) return setEof();
        // The failed backward walk may have left a hidden record in the buffer. Walking forward
        // from the first record puts the cursor back on the first visible one, with bof_ set to
        // tell that the skip ran out.
        const std::uint32_t count = table_->recordCount(true);
        if (firstFrom(order_ ? order_->first() : (count > 0 ? 1 : 0), +1) == 0) setEof();
        bof_ = true;
        return;
    }
    bof_ = false;
}

std::uint32_t WorkArea::recCount() {
    return table_->recordCount(true);
}

bool WorkArea::deleted() const {
    return !eof_ && record_[0] == kDeletedMark;
}

// A record that can no longer be read turns into end of file.
void WorkArea::refresh() {
    if (!eof_ && !load(recno_)) setEof();
}

int WorkArea::fieldIndex(std::string_view name) const {
    const int i = structure().indexOf(name);
    if (i < 0) throw Error(err::kVariableNotFound, "Feld nicht gefunden: " + messageText(name));
    return i;
}

const Field& WorkArea::field(int index) const {
    return structure().fields.at(static_cast<std::size_t>(index));
}

void WorkArea::value(int index, Value& out) {
    table_->getValue(record_, field(index), out);
}

Value WorkArea::value(std::string_view name) {
    Value v;
    value(fieldIndex(name), v);
    return v;
}

void WorkArea::requireRecord() const {
    if (eof_) throw Error(err::kEndOfFile, "Dateiende erreicht: " + alias_);
}

template <typename Change>
void WorkArea::change(Change&& apply) {
    // At end of file recno_ lies past the last record, so there is nothing to lock or write.
    requireRecord();
    if (table_->access() == Access::ReadOnly)
        throw Error(err::kReadOnly, "Tabelle ist schreibgeschützt geöffnet: " + table_->path());
    // A record this area has not locked is locked for the change only.
    const TableRecordLock lock(*table_, recno_);
    if (!lock.held())
        throw Error(err::kRecordInUse, "Satz wird von anderem benutzt: " + std::to_string(recno_));
    // Another view or process may have written the record since it was read.
    if (lock.taken() || table_->othersMayWrite()) refresh();
    // Work on a copy: if apply or the write throws, the buffer still holds the record as last
    // read.
    std::string rec = record_;
    apply(rec);
    table_->writeRecord(recno_, rec);
    record_ = std::move(rec);
}

// Values are set in list order, so a name given twice keeps the later value. An unknown name
// throws while only the caller's copy has been touched.
void WorkArea::applyValues(std::string& rec,
                           const std::vector<std::pair<std::string, Value>>& values) {
    for (const auto& [name, v] : values)
        table_->setValue(rec, field(fieldIndex(name)), v);
}

void WorkArea::replace(std::string_view name, const Value& v) {
    // The name is resolved before change runs, so an unknown field throws without a lock being
    // taken.
    const Field& f = field(fieldIndex(name));
    change([&](std::string& rec) { table_->setValue(rec, f, v); });
}

void WorkArea::replace(const std::vector<std::pair<std::string, Value>>& changes) {
    change([&](std::string& rec) { applyValues(rec, changes); });
}

std::uint32_t WorkArea::appendBlank() {
    return append({});
}

std::uint32_t WorkArea::append(const std::vector<std::pair<std::string, Value>>& values) {
    std::string rec = table_->blankRecord();
    // Filling in the values first means that an unknown field name throws before a record is
    // added.
    applyValues(rec, values);
    std::string stored;
    const std::uint32_t n = table_->append(rec, &stored);
    // The buffer takes the record as handed back by the table, not the one built here. The new
    // record becomes current even if the filter would hide it.
    record_ = std::move(stored);
    recno_ = n;
    eof_ = bof_ = false;
    return n;
}

void WorkArea::deleteRecord() {
    // Only the mark byte at the front changes; the field data stays, which is what lets recall
    // undo it. The cursor stays put even when deleted records are hidden.
    change([](std::string& rec) { rec[0] = kDeletedMark; });
}

void WorkArea::recall() {
    change([](std::string& rec) { rec[0] = kLiveMark; });
}

std::vector<Value> WorkArea::scatter(bool withMemo) {
    std::vector<Value> out;
    for (const Field* f : structure().userFields()) {
        if (f->isMemo() && !withMemo) continue;
        out.emplace_back();
        table_->getValue(record_, *f, out.back());
    }
    return out;
}

void WorkArea::gather(const std::vector<Value>& values, bool withMemo) {
    std::vector<const Field*> fields;
    for (const Field* f : structure().userFields())
        if (!f->isMemo() || withMemo) fields.push_back(f);
    // The values must match the fields one to one, in the order scatter gives them and with the
    // same withMemo. With four user fields, one of them a memo, three values are expected without
    // memos and four with them.
    if (fields.size() != values.size())
        throw Error(err::kTypeMismatch, "Anzahl der Werte passt nicht zu den Feldern: " + alias_);
    change([&](std::string& rec) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            table_->setValue(rec, *fields[i], values[i]);
    });
}

void WorkArea::scatterToVariables(bool withMemo) {
    Value v;
    for (const Field* f : structure().userFields()) {
        if (f->isMemo() && !withMemo) continue;
        table_->getValue(record_, *f, v);
        session_.setVariable(f->name, v);
    }
}

void WorkArea::gatherFromVariables(bool withMemo) {
    change([&](std::string& rec) {
        for (const Field* f : structure().userFields()) {
            if (f->isMemo() && !withMemo) continue;
            // A field with no variable of its name keeps its present value.
            if (const Value* v = session_.variable(f->name)) table_->setValue(rec, *f, *v);
        }
    });
}

// Does not move the cursor; the current record stays even if the new filter excludes it, until the
// next move. An empty text removes the filter.
void WorkArea::setFilter(std::optional<std::string> text) {
    if (text && !text->empty())
        filter_ = Expression::parse(*text);
    else
        filter_.reset();
}

bool WorkArea::lockRecord(std::uint32_t recno) {
    // Record number 0 means the current record.
    const std::uint32_t r = recno ? recno : recno_;
    if (r > table_->recordCount()) table_->recordCount(true);
    if (r < 1 || r > table_->recordCount())
        throw Error(err::kRecordOutOfRange, "Satz außerhalb des Bereichs: " + std::to_string(r));
    // Without multiple locks, a lock on a new record gives up the ones held before, even if the
    // new lock then fails. Locking a record already held releases nothing.
    if (!session_.settings().multiLocks && !table_->isRecordLocked(r)) table_->unlockAll();
    if (!table_->lockRecord(r)) return false;
    // The buffer may date from before the lock, so it is read again now that the record is held.
    if (r == recno_) refresh();
    return true;
}

bool WorkArea::lockHeader() {
    return table_->lockHeader();
}

bool WorkArea::lockFile() {
    if (!table_->lockFile()) return false;
    refresh();
    return true;
}

void WorkArea::requireRecordLock(std::uint32_t recno) {
    if (!lockRecord(recno))
        throw Error(err::kRecordInUse,
                    "Satz wird von anderem benutzt: " + std::to_string(recno ? recno : recno_));
}

void WorkArea::requireFileLock() {
    if (!lockFile())
        throw Error(err::kFileInUseByOther, "Datei wird von anderem benutzt: " + table_->path());
}

void WorkArea::unlockRecord(std::uint32_t recno) {
    table_->unlockRecord(recno);
}
void WorkArea::unlockAll() {
    table_->unlockAll();
}

void WorkArea::pack() {
    table_->pack();
    // Packing can renumber records, so the old number and buffer can't be relied on.
    goTop();
}

void WorkArea::zap() {
    table_->zap();
    // On an empty table this leaves both end flags set and a blank buffer.
    goTop();
}

void WorkArea::flush(bool force) {
    table_->flush(force);
}

}  // namespace xbase
