// Public header of the table engine.
//
// An open DBF table: its file, memo file, structure, locks and observers.
//
// A `Table` is one opened handle of a table file, owned by the work area (or tool) that
// opened it; a second view of the same file is a second `Table` with its own handle and its
// own locks. It reads and writes records as raw bytes and converts fields to and from values;
// navigation, filters and visibility of deleted records are the work area's business.
//
// Sharing: in shared mode every lock is a byte-range lock at the offsets of lock_offsets.h,
// tried for the retry time and then failed with 109 (record, header) or 108 (file). After a
// lock is taken the record count, and the record asked for, are read again from the file; a
// record read under its lock is written under that lock without being read once more, and the
// file's size is asked for only when the header count shows another writer.
// An append takes the header lock, re-reads the count, writes the record and the end mark,
// then the header, tells the observers and unlocks: a process killed at any point leaves a
// table whose header never counts a record that is not fully on disk.
// In exclusive mode the table is alone; locks always succeed without kernel calls.
// Read-only: nothing is ever written; write calls fail with 111 before touching the file.
// A damaged header count (more records than the file holds, 0xFFFFFFFF included) reads as the
// records the file holds, but the table is then not written at all (2091), since the next
// header would lose the rest for good: `repairCount` (exclusive) writes the true count.
// Autoincrement fields (VFP, flag 0x08) get their next value from the field descriptor, read
// and advanced under the header lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "xbase/expr/value.h"
#include "xbase/file/file.h"
#include "xbase/file/lock_settings.h"
#include "xbase/memo/memo_file.h"
#include "xbase/table/table_observer.h"
#include "xbase/table/table_structure.h"

namespace xbase {

class ScopedByteLock;

enum class Access { Shared, Exclusive, ReadOnly };

// Field list for a new table.
struct FieldSpec {
    std::string name;
    char type = 'C';
    int length = 0;
    int decimals = 0;
    bool nullable = false;
    bool binary = false;
};

enum class Layout { Plain, Memo, Vfp };

struct CreateOptions {
    Layout layout = Layout::Vfp;
    std::uint8_t codePageMark = 0x03;
    std::uint16_t memoBlockSize = MemoFile::kDefaultBlockSize;
    std::uint8_t extraFlags = 0;  // e.g. tableflag::kDatabase
};

class Table {
  public:
    // Opens path (found without regard to case in its folder). sameProcessExclusive: another
    // view of this file in this session holds it exclusively; this view shares that claim.
    // locks: the session's lock settings, read at every lock attempt; they must outlive the
    // table. The second form gives the table a fixed retry time of its own.
    static std::unique_ptr<Table> open(FileSystem& fs, const std::string& path, Access access,
                                       const LockSettings& locks,
                                       bool sameProcessExclusive = false);
    static std::unique_ptr<Table> open(FileSystem& fs, const std::string& path, Access access,
                                       std::chrono::milliseconds retry,
                                       bool sameProcessExclusive = false);
    // Creates a new table (and .FPT when it has memo fields); error 7 when the file exists
    // and overwrite is false. The name is used as given. Overwriting also removes the old
    // table's structural index and memo file (found in any letter case) before the new table
    // is written.
    static void create(FileSystem& fs, const std::string& path,
                       const std::vector<FieldSpec>& fields, const CreateOptions& options = {},
                       bool overwrite = false);
    static TableStructure structureFor(const std::vector<FieldSpec>& fields,
                                       const CreateOptions& options);

    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const TableStructure& structure() const { return s_; }
    // The long names the owning database container gives the user fields, in field order
    // (ignored unless there is one per user field).
    void setLongNames(const std::vector<std::string>& names);
    const std::string& path() const { return path_; }
    Access access() const { return access_; }
    bool shared() const { return access_ != Access::Exclusive && !sameProcessExclusive_; }
    // Whether another handle may change the file: another process (shared use) or another
    // view of this process. Then counts and read-ahead windows are re-read, not trusted.
    bool othersMayWrite() const { return shared() || otherViews_; }
    // Told by the session when a second view of this file opens beside this one.
    void setOtherViews(bool others) { otherViews_ = others; }
    // A view that shared another view's exclusive claim takes the claim over (after that view
    // was closed); false when that is not possible.
    bool claimExclusive();
    // The lock settings in force (the session's), and their retry time as it is now.
    const LockSettings& locks() const { return *locks_; }
    std::chrono::milliseconds retry() const { return locks_->retry; }

    // What the header counted and what the file holds, when the header counts more.
    struct CountDamage {
        std::uint32_t stated = 0;
        std::uint32_t held = 0;
    };
    const std::optional<CountDamage>& countDamage() const { return countDamage_; }
    // Writes the count of the records the file holds into the header of a table with a
    // damaged count (exclusive use, 110 otherwise); nothing when the count is sound.
    void repairCount();

    // The record count; refresh re-reads it from the header and the file size (shared use).
    std::uint32_t recordCount(bool refresh = false);

    // Reads record recno into buffer; false when it is past the end. sequential allows the
    // read-ahead window of a forward scan (in shared use at most 20 ms old); every other read
    // goes to the file.
    bool readRecord(std::uint32_t recno, std::string& buffer, bool sequential = false);
    // Writes a changed record and tells the observers (before = the record's bytes on disk).
    void writeRecord(std::uint32_t recno, const std::string& record);
    // Appends record under the header lock; returns its number. written (when given) receives
    // the record's bytes as they went to the file, autoincrement values included.
    std::uint32_t append(const std::string& record, std::string* written = nullptr);
    std::string blankRecord() const;

    // Field values. Memo fields read and write the memo file. A memo pointer into the memo
    // file's header or past its end reads as empty and leaves a warning naming the field and
    // the fault (takeWarnings).
    void getValue(const std::string& record, const Field& f, Value& out);
    void setValue(std::string& record, const Field& f, const Value& v);
    bool isDeleted(const std::string& record) const { return !record.empty() && record[0] == '*'; }
    // The warnings left since the last call, oldest first ("Feld NOTIZ: Block 1 liegt im
    // Dateikopf"); the caller says where (record number) and shows them. At most 1000 wait.
    std::vector<std::string> takeWarnings();
    // Every memo pointer that cannot be followed, one line each ("Satz 3, Feld NOTIZ: Block 1
    // liegt im Dateikopf"); empty when all are sound or the table has no memo file.
    std::vector<std::string> checkMemoPointers();

    // Locks. Each returns false when the retry time ran out; unlocks never fail.
    bool lockRecord(std::uint32_t recno);
    bool lockHeader();
    bool lockFile();
    void unlockRecord(std::uint32_t recno);
    void unlockHeader();
    // Releases the file lock; record and header locks taken before it stay.
    void unlockFile();
    void unlockAll();
    bool isHeaderLocked() const { return headerLocked_ || fileLocked_ || !shared(); }
    bool isRecordLocked(std::uint32_t recno) const;
    bool isFileLocked() const { return fileLocked_ || !shared(); }
    std::vector<std::uint32_t> lockedRecords() const;

    // Exclusive only (110 otherwise). Pack writes the kept records to a new file beside the
    // table and renames it over the table, so that a process killed midway leaves the old
    // table whole (the memo file stays as it is); the indexes are rebuilt afterwards.
    void pack();
    void zap();
    // Writes what is buffered (the header's date and count); force also syncs to the disk.
    void flush(bool force = false);

    void addObserver(TableObserver* o);
    void removeObserver(TableObserver* o);

    MemoFile* memo() { return memo_.get(); }
    File& file() { return *file_; }

  private:
    Table(FileSystem& fs, std::unique_ptr<File> file, Access access, const LockSettings& locks);
    std::unique_ptr<File> writePacked(const std::string& to);
    void openMemo(FileSystem& fs);
    void requireWritable() const;
    void requireExclusive(const char* what) const;
    void requireExclusiveUse(const char* what) const;
    std::uint64_t recordOffset(std::uint32_t recno) const {
        return s_.headerLength + std::uint64_t(recno - 1) * s_.recordLength;
    }
    CountDamage countsFromFile();
    std::uint32_t countFromFile();
    [[noreturn]] void refuseDamagedCount() const;
    void writeHeaderCount();
    void assignAutoincrement(std::string& record);
    void lockHeaderForAppend(ScopedByteLock& header);
    bool lockRange(std::int64_t start, std::int64_t length);
    // Whether no one else can change record recno now: this handle holds its lock (or the
    // file lock), or uses the table alone.
    bool recordSettled(std::uint32_t recno) const;
    void dropReadAhead() { aheadCount_ = 0; }

    FileSystem& fs_;
    std::unique_ptr<File> file_;
    std::string path_;
    std::unique_ptr<MemoFile> memo_;
    TableStructure s_;
    Access access_;
    std::shared_ptr<const LockSettings> ownLocks_;  // only with a fixed retry time
    const LockSettings* locks_;
    bool sameProcessExclusive_ = false;
    bool otherViews_ = false;
    std::optional<CountDamage> countDamage_;
    std::set<std::uint32_t> lockedRecords_;
    bool headerLocked_ = false;
    bool fileLocked_ = false;
    std::vector<TableObserver*> observers_;
    std::string scratch_;
    std::string appending_;  // the record an append writes, with the end mark
    std::vector<std::string> warnings_;
    // Read-ahead window for forward scans: records [aheadFirst_, aheadFirst_ + aheadCount_).
    std::string ahead_;
    std::uint32_t aheadFirst_ = 0;
    std::uint32_t aheadCount_ = 0;
    std::int64_t aheadTime_ = 0;  // coarse monotonic ns when the window was read
    std::size_t aheadBytes_ = 0;  // the window's size: it grows while a scan goes on
    // The file's size as last measured or left by our own append, with the header count it
    // belongs to (countsFromFile).
    struct KnownSize {
        std::uint32_t count;
        std::uint64_t bytes;
    };
    std::optional<KnownSize> knownSize_;
    // The record last read or written while it was settled (recordSettled), which a write of
    // it takes as the bytes on disk instead of reading them again; 0: none.
    std::uint32_t settledRecno_ = 0;
    std::string settled_;
};

}  // namespace xbase
