#include "xbase/table/table.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"
#include "xbase/file/lock_offsets.h"
#include "xbase/file/lock_retry.h"
#include "xbase/file/path_util.h"
#include "xbase/file/scoped_byte_lock.h"
#include "xbase/table/field_codec.h"

namespace xbase {
namespace {

constexpr std::size_t kReadAheadBytes = 64 * 1024;
constexpr std::size_t kFirstWindowBytes = 2 * 1024;
constexpr std::size_t kMaxWarnings = 1000;
// In shared use a window serves a forward scan only this long; a slow walk reads afresh.
constexpr std::int64_t kReadAheadAgeNs = 20'000'000;

// A cheap clock (a few ms resolution) for the age of the read-ahead window.
std::int64_t coarseNowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Header bytes 1-7: the date of the last update (year - 1900, month, day), the record count.
void encodeDateAndCount(const Date& d, std::uint32_t count, char* out) {
    out[0] = static_cast<char>(std::clamp(d.year - 1900, 0, 255));
    out[1] = static_cast<char>(d.month);
    out[2] = static_cast<char>(d.day);
    bytes::putLe32(out + 3, count);
}

}  // namespace

Table::Table(FileSystem& fs, std::unique_ptr<File> file, Access access, const LockSettings& locks)
    : fs_(fs), file_(std::move(file)), path_(file_->path()), access_(access), locks_(&locks) {}

Table::~Table() {
    try {
        unlockAll();
    } catch (...) {
        // closing the handle drops every lock anyway
    }
}

std::unique_ptr<Table> Table::open(FileSystem& fs, const std::string& path, Access access,
                                   std::chrono::milliseconds retry, bool sameProcessExclusive) {
    auto own = LockSettings::fixed(retry);
    auto t = open(fs, path, access, *own, sameProcessExclusive);
    t->ownLocks_ = std::move(own);
    return t;
}

std::unique_ptr<Table> Table::open(FileSystem& fs, const std::string& path, Access access,
                                   const LockSettings& locks, bool sameProcessExclusive) {
    const auto found = fs.findNoCase(path);
    if (!found) throw Error(err::kFileNotFound, "Datei existiert nicht: " + path);
    auto file =
        fs.open(*found, access == Access::ReadOnly ? OpenMode::ReadOnly : OpenMode::ReadWrite);
    std::unique_ptr<Table> t(new Table(fs, std::move(file), access, locks));
    t->sameProcessExclusive_ = sameProcessExclusive;
    t->otherViews_ = sameProcessExclusive;
    if (!sameProcessExclusive) {
        const LockKind kind = access == Access::Exclusive ? LockKind::Exclusive : LockKind::Shared;
        if (!t->file_->tryLock(lockpos::kTableOpen, 1, kind))
            throw Error(err::kAccessDenied,
                        "Dateizugriff verweigert (von anderem geöffnet): " + *found);
    }
    t->s_ = readStructure(*t->file_);
    const CountDamage counts = t->countsFromFile();
    t->s_.recordCount = counts.held;
    if (counts.stated > counts.held) t->countDamage_ = counts;
    if (t->s_.hasMemoFields()) t->openMemo(fs);
    return t;
}

void Table::openMemo(FileSystem& fs) {
    const bool dbt4 = s_.version == version::kDbase4Memo || s_.version == version::kDbase4SqlMemo;
    const bool dbt = dbt4 || s_.version == version::kDbase3Memo;
    const MemoFile::Kind kind = dbt4  ? MemoFile::Kind::Dbt4
                                : dbt ? MemoFile::Kind::Dbt
                                      : MemoFile::Kind::Fpt;
    memo_ = MemoFile::open(fs, siblingPath(path(), dbt ? "dbt" : memoExtensionFor(path())), kind,
                           access_ == Access::ReadOnly ? OpenMode::ReadOnly : OpenMode::ReadWrite);
}

void Table::setLongNames(const std::vector<std::string>& names) {
    std::vector<Field*> user;
    for (Field& f : s_.fields)
        if (!f.system()) user.push_back(&f);
    if (names.size() != user.size()) return;
    for (std::size_t i = 0; i < names.size(); ++i)
        user[i]->longName = names[i];
}

bool Table::claimExclusive() {
    if (!sameProcessExclusive_) return true;
    if (!file_->tryLock(lockpos::kTableOpen, 1, LockKind::Exclusive)) return false;
    sameProcessExclusive_ = false;
    if (access_ == Access::Shared) access_ = Access::Exclusive;
    return true;
}

// The count in the header and the records the file holds (the end mark drops out of the
// division); the smaller one is the table's count. The file's size is asked for only when the
// header count moved since it was last measured (or left by our own append): every writer of
// the table appends under the header lock and steps the count, so an unchanged count means no
// other writer, and the size we know stands as long as its last byte is still the end mark (a
// program that shortened the file without a word is seen by that one-byte read, also through
// a mapping, which reads the cut-off tail of a page as zeros; and it costs no system call
// there). A file that does not end in the mark is measured every time.
Table::CountDamage Table::countsFromFile() {
    unsigned char h[4];
    if (!readFully(*file_, 4, h, 4))
        throw Error(err::kTableCorrupted, "Tabelle beschädigt: " + path());
    const std::uint32_t stated = bytes::le32(h);
    unsigned char last = 0;
    const bool standing = knownSize_ && knownSize_->count == stated && knownSize_->bytes > 0 &&
                          file_->readAt(knownSize_->bytes - 1, &last, 1) == 1 && last == kEofMark;
    if (!standing) knownSize_ = KnownSize{stated, file_->size()};
    const std::uint64_t size = knownSize_->bytes;
    const std::uint64_t fits =
        size > s_.headerLength ? (size - s_.headerLength) / s_.recordLength : 0;
    return {stated, static_cast<std::uint32_t>(std::min<std::uint64_t>(stated, fits))};
}

std::uint32_t Table::countFromFile() {
    return countsFromFile().held;
}

void Table::refuseDamagedCount() const {
    throw Error(err::kTableCorrupted,
                "Tabelle beschädigt (Kopf nennt " + std::to_string(countDamage_->stated) +
                    " Sätze, die Datei enthält " + std::to_string(countDamage_->held) +
                    "; schreiben erst nach einer Reparatur): " + path());
}

void Table::repairCount() {
    requireExclusiveUse("Reparatur");
    if (!countDamage_) return;
    countDamage_.reset();
    s_.recordCount = countFromFile();
    writeHeaderCount();
    file_->sync();
    dropReadAhead();
}

std::uint32_t Table::recordCount(bool refresh) {
    if (refresh && othersMayWrite()) {
        const std::uint32_t n = countFromFile();
        if (n != s_.recordCount) dropReadAhead();
        s_.recordCount = n;
    }
    return s_.recordCount;
}

bool Table::readRecord(std::uint32_t recno, std::string& buffer, bool sequential) {
    if (recno == 0 || recno > s_.recordCount) return false;
    buffer.resize(s_.recordLength);
    if (sequential) {
        const std::int64_t now = othersMayWrite() ? coarseNowNs() : 0;
        if (recno < aheadFirst_ || recno >= aheadFirst_ + aheadCount_ ||
            now - aheadTime_ > kReadAheadAgeNs) {
            // A scan that goes on past the window gets one twice as large, up to the full
            // size; a walk that starts anew (a seek and a few skips) reads a small one.
            const bool goesOn = aheadCount_ != 0 && recno == aheadFirst_ + aheadCount_;
            aheadBytes_ = goesOn ? std::min(aheadBytes_ * 2, kReadAheadBytes) : kFirstWindowBytes;
            aheadTime_ = now;
            const std::uint32_t want = std::max<std::uint32_t>(
                1, static_cast<std::uint32_t>(aheadBytes_ / s_.recordLength));
            const std::uint32_t n = std::min(want, s_.recordCount - recno + 1);
            ahead_.resize(std::size_t(n) * s_.recordLength);
            const std::size_t got =
                file_->readAt(recordOffset(recno), ahead_.data(), ahead_.size());
            aheadFirst_ = recno;
            aheadCount_ = static_cast<std::uint32_t>(got / s_.recordLength);
            if (aheadCount_ == 0) return false;
        }
        std::memcpy(buffer.data(),
                    ahead_.data() + std::size_t(recno - aheadFirst_) * s_.recordLength,
                    s_.recordLength);
        return true;
    }
    if (!readFully(*file_, recordOffset(recno), buffer.data(), s_.recordLength)) return false;
    if (recordSettled(recno)) {
        settledRecno_ = recno;
        settled_.assign(buffer);
    }
    return true;
}

bool Table::recordSettled(std::uint32_t recno) const {
    if (!shared()) return !otherViews_;
    return fileLocked_ || lockedRecords_.count(recno) > 0;
}

void Table::requireWritable() const {
    if (access_ == Access::ReadOnly)
        throw Error(err::kReadOnly, "Tabelle ist schreibgeschützt geöffnet: " + path());
    if (countDamage_) refuseDamagedCount();
}

void Table::requireExclusive(const char* what) const {
    requireExclusiveUse(what);
    if (countDamage_) refuseDamagedCount();
}

void Table::requireExclusiveUse(const char* what) const {
    if (access_ == Access::ReadOnly)
        throw Error(err::kReadOnly, "Tabelle ist schreibgeschützt geöffnet: " + path());
    if (otherViews_)
        throw Error(err::kFileInUse,
                    std::string(what) +
                        ": Tabelle ist in einem anderen Arbeitsbereich geöffnet: " + path());
    if (shared())
        throw Error(err::kExclusiveRequired,
                    std::string(what) + ": Tabelle muss exklusiv geöffnet sein: " + path());
}

void Table::writeRecord(std::uint32_t recno, const std::string& record) {
    requireWritable();
    if (recno == 0 || recno > s_.recordCount || record.size() != s_.recordLength)
        throw Error(err::kRecordOutOfRange,
                    "Satz außerhalb des Bereichs: " + std::to_string(recno));
    // The record read under this lock is still the one on disk; else it is read now.
    const bool reuse = settledRecno_ == recno && recordSettled(recno);
    settledRecno_ = 0;
    if (reuse) scratch_.swap(settled_);
    scratch_.resize(s_.recordLength);
    const bool hadBefore =
        reuse || readFully(*file_, recordOffset(recno), scratch_.data(), scratch_.size());
    try {
        if (hadBefore)
            for (TableObserver* o : observers_)
                o->recordChecking(recno, scratch_, record);
        file_->writeAt(recordOffset(recno), record.data(), record.size());
    } catch (...) {
        for (TableObserver* o : observers_)
            o->checkAbandoned();
        throw;
    }
    dropReadAhead();
    if (recordSettled(recno)) {
        settledRecno_ = recno;
        settled_.assign(record);
    }
    if (!hadBefore) return;
    const bool fieldsChanged =
        std::memcmp(scratch_.data() + 1, record.data() + 1, record.size() - 1) != 0;
    for (TableObserver* o : observers_) {
        if (scratch_[0] != record[0]) o->deletionChanged(recno, record[0] == kDeletedMark, record);
        if (fieldsChanged) o->recordChanged(recno, scratch_, record);
    }
}

std::uint32_t Table::append(const std::string& record, std::string* written) {
    requireWritable();
    if (record.size() != s_.recordLength)
        throw Error(err::kRecordOutOfRange, "Satzlänge falsch: " + path());
    ScopedByteLock header(*file_, lockpos::kTableHeader, 1, LockKind::Exclusive, locks_->retry,
                          false);
    std::uint32_t recno = 0;
    try {
        if (shared() && !headerLocked_ && !fileLocked_) lockHeaderForAppend(header);
        std::uint32_t count = s_.recordCount;
        if (othersMayWrite()) {
            // Under the header lock no writer is midway: a count beyond the file is damage.
            const CountDamage counts = countsFromFile();
            if (counts.stated > counts.held) {
                countDamage_ = counts;
                refuseDamagedCount();
            }
            count = counts.held;
        }
        if (count + 1 > lockpos::maxRecords(s_.headerLength, s_.recordLength))
            throw Error(err::kWriteError, "Tabelle ist voll: " + path());
        recno = count + 1;
        std::string& bytes = appending_;  // keeps its capacity: no allocation per append
        bytes.reserve(record.size() + 1);
        bytes.assign(record);
        assignAutoincrement(bytes);
        for (TableObserver* o : observers_)
            o->recordChecking(recno, {}, bytes);
        bytes += static_cast<char>(kEofMark);
        file_->writeAt(recordOffset(recno), bytes.data(), bytes.size());
        s_.recordCount = recno;
        writeHeaderCount();
        knownSize_ = KnownSize{recno, recordOffset(recno) + s_.recordLength + 1};
        dropReadAhead();
        bytes.pop_back();
        if (written) *written = bytes;
        for (TableObserver* o : observers_)
            o->recordAppended(recno, bytes);
    } catch (...) {
        for (TableObserver* o : observers_)
            o->checkAbandoned();
        throw;
    }
    header.release();
    for (TableObserver* o : observers_)
        o->appendFinished();
    return recno;
}

// The observers' locks first (the index update lock, a blocking wait), then the header lock
// only tried. When another holds the header (a program taking header, then index, or an
// explicit header lock), the observers let theirs go and the header is waited for; then it is
// let go again and the same order tried once more, so that a short wait does not leave this
// appender holding the header while it waits for the index (where it would turn the next
// appenders away from the header in turn). The last round keeps the header and the observers
// lock under it in recordChecking, the order every program takes. So the append waits for one
// lock, and never for the header while holding an index lock. Errors go to the caller, which
// abandons the observers' locks.
void Table::lockHeaderForAppend(ScopedByteLock& header) {
    constexpr int kRounds = 3;
    for (int round = 1;; ++round) {
        bool observersLocked = false;
        for (TableObserver* o : observers_)
            observersLocked = o->lockForAppend() || observersLocked;
        if (observersLocked && header.acquireBriefly()) return;
        if (observersLocked)
            for (TableObserver* o : observers_)
                o->checkAbandoned();
        if (!header.acquire(locks_->retry))
            throw Error(err::kRecordInUse, "Tabellenkopf wird von anderem benutzt: " + path());
        if (!observersLocked || round == kRounds) return;
        header.release();
    }
}

// Autoincrement fields take the next value from their descriptor, which is advanced first:
// a process killed in between leaves a gap, never a value handed out twice. Runs under the
// header lock (or alone, in exclusive use).
void Table::assignAutoincrement(std::string& record) {
    for (std::size_t i = 0; i < s_.fields.size(); ++i) {
        Field& f = s_.fields[i];
        if (!(f.flags & 0x08) || f.type != 'I') continue;
        const std::uint64_t at = kHeaderRecordSize + kDescriptorSize * i + 19;
        unsigned char d[5];
        if (!readFully(*file_, at, d, sizeof d))
            throw Error(err::kTableCorrupted, "Tabelle beschädigt: " + path());
        const std::uint32_t next = bytes::le32(d);
        bytes::putLe32(d, next + d[4]);
        file_->writeAt(at, d, 4);
        f.autoincNext = static_cast<std::int32_t>(next + d[4]);
        f.autoincStep = d[4];
        bytes::putLe32(record.data() + f.offset, next);
        setFieldNull(s_, f, record.data(), false);
    }
}

void Table::writeHeaderCount() {
    const Date d = todayDate();
    char h[7];
    encodeDateAndCount(d, s_.recordCount, h);
    file_->writeAt(1, h, sizeof h);
    s_.lastUpdate = d;
}

std::string Table::blankRecord() const {
    return xbase::blankRecord(s_);
}

void Table::getValue(const std::string& record, const Field& f, Value& out) {
    if (!f.isMemo()) return decodeField(s_, f, record.data(), out);
    if (fieldIsNull(s_, f, record.data())) return out.setNull();
    const std::uint32_t block = memoBlock(s_, f, record.data());
    if (block == 0 || !memo_) return out.setCharacter({});
    const std::string fault = memo_->fault(block);
    if (!fault.empty()) {
        // A reader that never takes its warnings keeps only the first ones.
        if (warnings_.size() < kMaxWarnings)
            warnings_.push_back("Feld " + messageText(f.name) + ": " + fault);
        return out.setCharacter({});
    }
    out.setCharacter(memo_->read(block));
}

void Table::setValue(std::string& record, const Field& f, const Value& v) {
    requireWritable();
    if (!f.isMemo() || v.isNull()) return encodeField(s_, f, v, record.data());
    if (!v.isCharacter())
        throw Error(err::kTypeMismatch, "Datentyp passt nicht zu Feld " + messageText(f.name));
    if (!memo_) throw Error(err::kMemoMissing, "Memodatei fehlt: " + path());
    const bool binary = f.type != 'M' || (f.flags & 0x04);
    const std::uint32_t block =
        memo_->write(memoBlock(s_, f, record.data()), v.text(), binary, shared(), locks_->retry);
    setMemoBlock(s_, f, record.data(), block);
    setFieldNull(s_, f, record.data(), false);
}

std::vector<std::string> Table::checkMemoPointers() {
    std::vector<std::string> problems;
    if (!memo_) return problems;
    std::string record;
    const std::uint32_t count = recordCount(true);
    for (std::uint32_t r = 1; r <= count && readRecord(r, record, true); ++r) {
        for (const Field& f : s_.fields) {
            if (!f.isMemo() || fieldIsNull(s_, f, record.data())) continue;
            const std::string fault = memo_->fault(memoBlock(s_, f, record.data()));
            if (!fault.empty())
                problems.push_back("Satz " + std::to_string(r) + ", Feld " + messageText(f.name) +
                                   ": " + fault);
        }
    }
    return problems;
}

std::vector<std::string> Table::takeWarnings() {
    std::vector<std::string> out;
    out.swap(warnings_);
    return out;
}

bool Table::lockRange(std::int64_t start, std::int64_t length) {
    const LockKind kind = access_ == Access::ReadOnly ? LockKind::Shared : LockKind::Exclusive;
    return lockWithRetry(*file_, start, length, kind, locks_->retry);
}

bool Table::lockRecord(std::uint32_t recno) {
    if (!shared() || fileLocked_ || lockedRecords_.count(recno)) return true;
    if (!lockRange(lockpos::record(recno), 1)) return false;
    lockedRecords_.insert(recno);
    dropReadAhead();
    return true;
}

bool Table::lockHeader() {
    if (!shared() || fileLocked_ || headerLocked_) return true;
    if (!lockRange(lockpos::kTableHeader, 1)) return false;
    headerLocked_ = true;
    recordCount(true);
    return true;
}

bool Table::lockFile() {
    if (!shared() || fileLocked_) return true;
    const auto r = lockpos::wholeFile(s_.headerLength, s_.recordLength);
    if (!lockRange(r.start, r.length)) return false;
    fileLocked_ = true;
    recordCount(true);
    dropReadAhead();
    return true;
}

void Table::unlockRecord(std::uint32_t recno) {
    if (!lockedRecords_.erase(recno) || fileLocked_) return;
    if (recno == settledRecno_) settledRecno_ = 0;
    file_->unlock(lockpos::record(recno), 1);
}

void Table::unlockHeader() {
    if (!headerLocked_) return;
    headerLocked_ = false;
    if (!fileLocked_) file_->unlock(lockpos::kTableHeader, 1);
}

void Table::unlockFile() {
    if (!fileLocked_) return;
    fileLocked_ = false;
    settledRecno_ = 0;
    // The held bytes stay locked: the range is released around them.
    const auto r = lockpos::wholeFile(s_.headerLength, s_.recordLength);
    std::vector<std::int64_t> held;
    for (std::uint32_t recno : lockedRecords_)
        held.push_back(lockpos::record(recno));
    if (headerLocked_) held.push_back(lockpos::kTableHeader);
    std::sort(held.begin(), held.end());
    std::int64_t from = r.start;
    for (std::int64_t byte : held) {
        if (byte > from) file_->unlock(from, byte - from);
        from = byte + 1;
    }
    if (r.start + r.length > from) file_->unlock(from, r.start + r.length - from);
}

void Table::unlockAll() {
    if (fileLocked_) {
        const auto r = lockpos::wholeFile(s_.headerLength, s_.recordLength);
        file_->unlock(r.start, r.length);
    } else {
        for (std::uint32_t r : lockedRecords_)
            file_->unlock(lockpos::record(r), 1);
        if (headerLocked_) file_->unlock(lockpos::kTableHeader, 1);
    }
    fileLocked_ = false;
    headerLocked_ = false;
    lockedRecords_.clear();
    settledRecno_ = 0;
}

bool Table::isRecordLocked(std::uint32_t recno) const {
    return !shared() || fileLocked_ || lockedRecords_.count(recno) > 0;
}

std::vector<std::uint32_t> Table::lockedRecords() const {
    return {lockedRecords_.begin(), lockedRecords_.end()};
}

void Table::pack() {
    requireExclusive("PACK");
    for (TableObserver* o : observers_)
        o->rewriteChecking();
    const std::string temporary = path_ + ".pack~";
    std::unique_ptr<File> packed;
    try {
        packed = writePacked(temporary);
        fs_.rename(temporary, path_);
    } catch (...) {
        packed.reset();
        try {
            if (fs_.exists(temporary)) fs_.remove(temporary);
        } catch (...) {
            // the first error is the one to report; a stray temporary file harms nothing
        }
        throw;
    }
    // The new file carries the open lock already; the old handle (and its lock) goes.
    file_ = std::move(packed);
    knownSize_.reset();
    settledRecno_ = 0;
    s_.recordCount = countFromFile();
    s_.lastUpdate = todayDate();
    dropReadAhead();
    for (TableObserver* o : observers_)
        o->tableRewritten();
}

// The header (count and date updated) and the records not marked deleted, in a new file
// that already holds the exclusive open lock and is on the disk before it replaces the table.
std::unique_ptr<File> Table::writePacked(const std::string& to) {
    std::unique_ptr<File> out = fs_.create(to);
    if (!out->tryLock(lockpos::kTableOpen, 1, LockKind::Exclusive))
        throw Error(err::kFileInUse, "Datei wird benutzt: " + to);
    std::string header(s_.headerLength, '\0');
    if (!readFully(*file_, 0, header.data(), header.size()))
        throw Error(err::kTableCorrupted, "Tabelle beschädigt: " + path_);
    std::string chunk, rec;
    std::uint32_t kept = 0;
    std::uint64_t at = s_.headerLength;
    for (std::uint32_t r = 1; r <= s_.recordCount; ++r) {
        if (!readRecord(r, rec, true) || rec[0] == kDeletedMark) continue;
        ++kept;
        chunk += rec;
        if (chunk.size() >= kReadAheadBytes) {
            out->writeAt(at, chunk.data(), chunk.size());
            at += chunk.size();
            chunk.clear();
        }
    }
    if (!chunk.empty()) out->writeAt(at, chunk.data(), chunk.size());
    const char eof = static_cast<char>(kEofMark);
    out->writeAt(recordOffset(kept + 1), &eof, 1);
    encodeDateAndCount(todayDate(), kept, header.data() + 1);
    out->writeAt(0, header.data(), header.size());
    // The table on a shared folder keeps the permissions other programs rely on.
    std::error_code ec;
    std::filesystem::permissions(to, std::filesystem::status(path_, ec).permissions(), ec);
    if (ec)
        throw Error(err::kAccessDenied,
                    "Rechte der Tabelle lassen sich nicht übertragen: " + path_);
    out->sync();
    return out;
}

void Table::zap() {
    requireExclusive("ZAP");
    for (TableObserver* o : observers_)
        o->rewriteChecking();
    s_.recordCount = 0;
    knownSize_.reset();
    settledRecno_ = 0;
    file_->truncate(s_.headerLength);
    const char eof = static_cast<char>(kEofMark);
    file_->writeAt(s_.headerLength, &eof, 1);
    writeHeaderCount();
    if (memo_) memo_->truncateToEmpty();
    dropReadAhead();
    for (TableObserver* o : observers_)
        o->tableRewritten();
}

void Table::flush(bool force) {
    if (access_ == Access::ReadOnly) return;
    if (force) {
        file_->sync();
        if (memo_) memo_->file().sync();
    }
}

void Table::addObserver(TableObserver* o) {
    observers_.push_back(o);
}

void Table::removeObserver(TableObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

}  // namespace xbase
