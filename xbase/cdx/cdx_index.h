// Public header of the table engine.
//
// The structural compound index of a table: the tags of its .CDX, kept up to date with every
// change of the table.
//
// A `CdxIndex` is owned by whoever opened the table (a work area, a tool) and registers
// itself as the table's observer for its lifetime; the table must outlive it. Every append
// and every record change updates each tag whose key or FOR result changed, in one update
// scope of the index file (the update lock of the .CDX, then the change counter) while the
// table still holds the lock of its change. Deletion and recall leave the keys alone. A
// unique tag keeps the first record of each key; a candidate tag refuses a second record of
// a key with Error 1884 before the record is written, and the update lock of that check is
// held until the record's keys are stored, so that no other process takes the key between. Every
// tag's key and FOR result are evaluated in `recordChecking`, before anything is written, so that
// an error there (a NULL key, a type mismatch) refuses the change instead of leaving a committed
// record out of the index; the update that follows uses the keys computed then. Pack and zap
// rebuild every tag.
//
// An append that takes the table's header lock itself finds the update lock taken already
// (lockForAppend: the index lock first, then the header lock only tried, table_observer.h), so
// that appenders wait for this one lock and not for the header lock before it; the lock is
// let go after the header lock, with the counter stepped before the header is released.
//
// A writer killed between writing a record and storing its keys leaves the record marked in
// the file (cdx_file.h); the next one to update the index, or to open it for writing, first
// makes every tag hold exactly that record's keys as the table has it, and `check` reports
// the interrupted update until then.
//
// Creating, deleting and rebuilding tags needs the table for itself (exclusive, Error 110
// otherwise). Creating the first tag creates the .CDX and sets the table's structural-index
// flag (header byte 28, bit 0x01). `check` compares every tag with the table and reports
// what is wrong, naming the tag. A tag the engine cannot keep right (unexpected key length,
// stored keys that differ from the computed ones) does not stop the table from opening: it
// is marked unusable (cdx_tag.h), and every update of the table is refused before anything
// is written while such a tag exists. A tag directory whose sibling chain runs in a circle
// refuses the whole index the same way (every tag unusable, Error 114 naming the index file);
// reindex rebuilds it. One thread at a time.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/cdx/cdx_file.h"
#include "xbase/cdx/cdx_record_context.h"
#include "xbase/cdx/cdx_tag.h"
#include "xbase/functions/functions.h"
#include "xbase/table/table.h"

namespace xbase {

struct CdxTagSpec {
    std::string name;
    std::string key;
    std::string forExpression;
    bool unique = false;
    bool candidate = false;
    bool descending = false;
};

class CdxIndex : public TableObserver, private CdxUpdateRepairer {
  public:
    // The structural index path of a table: the same path with extension .CDX (.DCX for a
    // database container .DBC), found without regard to case; when none exists yet, the
    // extension in the case of the table's.
    static std::string structuralPath(FileSystem& fs, const std::string& tablePath);

    // Opens the structural index when the table's flag is set (Error 1 when its file is
    // missing); nullptr without the flag, whether or not a file of that name exists.
    static std::unique_ptr<CdxIndex> openStructural(FileSystem& fs, Table& table,
                                                    const FunctionRegistry& functions);
    // Opens the structural index, creating it (and setting the table's flag) when missing.
    static std::unique_ptr<CdxIndex> openOrCreate(FileSystem& fs, Table& table,
                                                  const FunctionRegistry& functions);

    ~CdxIndex() override;
    CdxIndex(const CdxIndex&) = delete;
    CdxIndex& operator=(const CdxIndex&) = delete;

    Table& table() { return table_; }
    CdxFile& file() { return *file_; }
    const std::vector<std::unique_ptr<CdxTag>>& tags() const { return tags_; }
    // The tag of that name (case-insensitive), nullptr when none; requireTag: Error 1683.
    CdxTag* tag(std::string_view name);
    CdxTag& requireTag(std::string_view name);

    // INDEX ON key TAG name [FOR cond] [UNIQUE|CANDIDATE] [DESCENDING]: a tag of that name is
    // replaced. Error 10 for a bad expression, 9 for a key type that cannot be indexed.
    CdxTag& createTag(const CdxTagSpec& wanted);
    void deleteTag(std::string_view name);
    // Rebuilds every tag from the table into the emptied file (also mends damaged trees).
    void reindex();
    // What is wrong with each tag (empty: all fine).
    std::vector<std::string> check();

    void recordAppended(std::uint32_t recno, std::string_view record) override;
    void recordChanged(std::uint32_t recno, std::string_view before,
                       std::string_view after) override;
    void deletionChanged(std::uint32_t recno, bool deleted, std::string_view record) override;
    void tableRewritten() override;
    void recordChecking(std::uint32_t recno, std::string_view before,
                        std::string_view after) override;
    void rewriteChecking() override;
    bool lockForAppend() override;
    void appendFinished() override;
    void checkAbandoned() override;

    // The context keys are evaluated in (for orders computing the key of a record).
    CdxRecordContext& context() { return ctx_; }

  private:
    CdxIndex(Table& table, std::unique_ptr<CdxFile> file, const FunctionRegistry& functions,
             FileSystem& fs);
    void loadTags();
    void readDirectory();
    // Error 114 when the whole index is refused.
    void requireSound() const;
    std::unique_ptr<CdxTag> makeTag(std::string name, std::uint32_t headerOffset);
    // Marks a character tag unusable whose first or last stored key is not the key computed
    // from its record (another collation than MACHINE).
    void checkCollation(CdxTag& tag);
    bool sampleEntry(CdxTag& tag, bool last, CdxEntry& entry);
    bool keyMatches(CdxTag& tag, const CdxEntry& entry);
    std::vector<CdxEntry> collect(CdxTag& tag);
    void fill(CdxTag& tag);
    void checkUnique(CdxTag& tag, const std::vector<CdxEntry>& have,
                     std::vector<std::string>& problems);
    void addKey(CdxTag& tag, const std::string& key, std::uint32_t recno);
    // The keys of a change for every tag (before empty: an append), into pending_.
    void computeKeys(std::uint32_t recno, std::string_view before, std::string_view after);
    // The keys recordChecking computed for this change, or computed now.
    void keysFor(std::uint32_t recno, std::string_view before, std::string_view after);
    void applyKeys(std::uint32_t recno);
    // Makes every tag hold exactly the keys of recno's record as the table has it (none when
    // it is not part of the table): the update of a writer that died midway, left marked in
    // the file. A tag whose structure the interruption broke is built anew from the table.
    void repairInterruptedUpdate(std::uint32_t recno) override;
    void repairTag(CdxTag& tag, std::uint32_t recno, const std::string* record);
    void requireExclusive(const char* what);
    CdxTree directory();

    Table& table_;
    std::unique_ptr<CdxFile> file_;
    FileSystem& fs_;
    CdxRecordContext ctx_;
    std::vector<std::unique_ptr<CdxTag>> tags_;
    std::string refused_;  // why the whole index is refused (its directory is damaged), or ""
    std::string record_, before_, keyA_;
    // Per tag: whether the record had / has a key, and the keys (index as in tags_).
    struct PendingKey {
        bool had = false, has = false;
        std::string before, after;
        bool changes() const { return had != has || (had && before != after); }
    };
    std::vector<PendingKey> pending_;
    std::uint32_t pendingRecno_ = 0;
    std::string pendingAfter_;
    bool pendingValid_ = false;
    // The update lock taken for a candidate check, held until the keys are stored.
    std::optional<CdxFile::UpdateScope> held_;
    // held_ was taken by lockForAppend, before the table's header lock, and is kept until the
    // append is finished (appendFinished) or given up (checkAbandoned).
    bool appendLock_ = false;
    // This change's record is marked in the file as under way (cdx_file.h).
    bool marked_ = false;
};

}  // namespace xbase
