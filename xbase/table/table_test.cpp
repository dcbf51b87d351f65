/*
 * Runs the table engine against real files in a test directory and checks what reaches the caller
 * and what lands on disk. A typical test creates a table from a field list, fills it through one
 * handle, closes that handle and opens the file again, so that values have to come back from disk
 * and not from memory. For formats and damage the engine does not write itself, the tests load the
 * file as bytes, patch header, descriptors, records or memo blocks at computed offsets and save it
 * before opening. Locking and sharing are tested with several handles on one file within this
 * process, so the order in which handles open and close is part of those tests.
 */
#include "xbase/table/table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"
#include "xbase/file/lock_offsets.h"
#include "xbase/session/test_support.h"
#include "xbase/table/field_list.h"

namespace xbase {
namespace {

using namespace std::chrono_literals;
using testing::FailingFileSystem;

class TableTest : public testing::TempDir {
  protected:
    // Creates an empty table and hands back its path, not a handle, so the caller picks the access
    // mode or patches the bytes first. A bad field list or an existing file leaves here as an
    // Error, which the last test relies on.
    std::string make(const std::string& name, const std::string& fields, Layout layout) {
        CreateOptions o;
        o.layout = layout;
        Table::create(fs_, path(name), parseFieldList(fields), o);
        return path(name);
    }
    // With the default retry of 0 ms a lock held elsewhere is reported at once; tests that measure
    // waiting pass their own time.
    std::unique_ptr<Table> open(const std::string& p, Access a = Access::Shared,
                                std::chrono::milliseconds retry = 0ms) {
        return Table::open(fs_, p, a, retry);
    }
    // Starts from a blank record, so fields left out of the list keep their blank content, and
    // returns the number of the new record. The names must exist: the result of find is
    // dereferenced without a test, and find does not return system fields.
    static std::uint32_t add(Table& t, const std::vector<std::pair<std::string, Value>>& values) {
        std::string rec = t.blankRecord();
        for (const auto& [name, v] : values)
            t.setValue(rec, *t.structure().find(name), v);
        return t.append(rec);
    }
    // Reads the record afresh from the table for each value, so a test sees what was stored, not a
    // buffer it still holds. The read check is not fatal: the test goes on after a failure but is
    // marked as failed.
    static Value get(Table& t, std::uint32_t recno, const std::string& name) {
        std::string rec;
        EXPECT_TRUE(t.readRecord(recno, rec));
        Value v;
        t.getValue(rec, *t.structure().find(name), v);
        return v;
    }
    // Turns a thrown Error into its number, with 0 for no error, so that success and failure
    // compare in one EXPECT_EQ. Exceptions of other types pass through and fail the test.
    static int errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            return e.number();
        }
        return 0;
    }

    PosixFileSystem fs_;
};

// Compares the raw bytes of new, empty tables with the header each layout must give, without going
// through the reader, so that a mistake shared by writer and reader would still show.
TEST_F(TableTest, CreatesEachLayoutWithItsHeader) {
    struct Row {
        Layout layout;
        const char* fields;
        std::uint8_t version;
        std::uint16_t headerLength;
        bool memo;
    };
    // Header length is 32 + 32 per descriptor + 1 terminator, plus 263 for the backlink in VFP
    // tables. The third row has three fields but four descriptors, since a nullable field brings
    // _NullFlags along: 32 + 128 + 1 + 263 = 424. A V field needs it too, which gives two
    // descriptors in the last row, and it raises the version to 0x32.
    const Row rows[] = {
        {Layout::Plain, "a C(3), n N(5,0)", 0x03, 32 + 64 + 1, false},
        {Layout::Memo, "a C(3), m M", 0xF5, 32 + 64 + 1, true},
        {Layout::Vfp, "a C(3), m M, i I null", 0x30, 32 + 128 + 1 + 263, true},
        {Layout::Vfp, "v V(10)", 0x32, 32 + 64 + 1 + 263, false},
    };
    int k = 0;
    for (const Row& r : rows) {
        const std::string p = make("t" + std::to_string(k++) + ".dbf", r.fields, r.layout);
        const std::string bytes = slurp(p);
        EXPECT_EQ(std::uint8_t(bytes[0]), r.version);
        EXPECT_GE(std::uint8_t(bytes[1]), 100);  // year − 1900
        EXPECT_EQ(bytes::le16(bytes.data() + 8), r.headerLength);
        EXPECT_EQ(std::uint8_t(bytes[29]), 0x03);
        // A table without records consists of its header and the end mark.
        EXPECT_EQ(bytes.back(), '\x1A');
        // The memo file exists exactly when the list has an M field; its path is that of the table
        // with the last three letters exchanged.
        EXPECT_EQ(std::filesystem::exists(p.substr(0, p.size() - 3) + "fpt"), r.memo);
    }
}

// Writes one full and one nearly empty record, closes the table and reads both back through a new
// handle opened under a differently cased name.
TEST_F(TableTest, AppendedValuesReadBackAfterReopening) {
    const std::string p =
        make("Stock.DBF", "identnr C(8), menge N(5,0), notiz M, ok L, t T null", Layout::Vfp);
    {
        auto t = open(p);
        // The 300 characters go to the memo file while the record holds just a pointer to them;
        // the default Value() stored in t stands for NULL.
        add(*t, {{"identnr", Value::character(std::string_view("00000042"))},
                 {"menge", Value::numeric(17)},
                 {"notiz", Value::character(std::string(300, 'x'))},
                 {"ok", Value::logical(true)},
                 {"t", Value()}});
        // Fields not named here show the blank defaults: an empty memo, and a T field that is
        // empty but not NULL, because NULL needs its bit in _NullFlags set.
        add(*t, {{"identnr", Value::character(std::string_view("7"))}});
    }
    EXPECT_TRUE(std::filesystem::exists(path("Stock.FPT")));
    auto t = open(path("stock.dbf"));  // found without regard to case
    EXPECT_EQ(t->recordCount(), 2u);
    EXPECT_EQ(get(*t, 1, "identnr").text(), "00000042");
    EXPECT_EQ(get(*t, 1, "menge").asDouble(), 17);
    EXPECT_EQ(get(*t, 1, "notiz").text(), std::string(300, 'x'));
    EXPECT_TRUE(get(*t, 1, "t").isNull());
    // Character values come back padded to the field length: 7 and seven spaces for C(8).
    EXPECT_EQ(get(*t, 2, "identnr").text(), "7       ");
    EXPECT_EQ(get(*t, 2, "notiz").text(), "");
    EXPECT_FALSE(get(*t, 2, "t").isNull());
}

// Follows the block number in the memo pointer through two rewrites. In shared use a changed text
// gets a new block behind the old one; in exclusive use the block is written over and the pointer
// stays.
TEST_F(TableTest, SharedMemoRewritesGoToTheEndExclusiveOnesStayInPlace) {
    const std::string p = make("m.dbf", "m M", Layout::Memo);
    auto t = open(p);
    add(*t, {{"m", Value::character(std::string_view("first"))}});
    std::string rec;
    const Field f = *t->structure().find("m");  // a copy: the table is opened again below
    // Reads record 1 into rec as a side effect, so the setValue after the first call works on the
    // current record. The pointer is ten ASCII digits in this layout, and stoul skips the spaces
    // in front.
    const auto block = [&] {
        t->readRecord(1, rec);
        return static_cast<std::uint32_t>(std::stoul(rec.substr(f.offset, f.length)));
    };
    const std::uint32_t b1 = block();
    t->setValue(rec, f, Value::character(std::string_view("second")));
    t->writeRecord(1, rec);
    const std::uint32_t b2 = block();
    EXPECT_GT(b2, b1);
    // The shared handle has to go first, as exclusive access is refused while another handle is
    // open.
    t.reset();
    t = open(p, Access::Exclusive);
    t->readRecord(1, rec);
    // The new text is shorter than the one it replaces, so it fits into the block already in use.
    t->setValue(rec, f, Value::character(std::string_view("third")));
    t->writeRecord(1, rec);
    EXPECT_EQ(block(), b2);
    EXPECT_EQ(get(*t, 1, "m").text(), "third");
}

// Pack and zap are refused on a shared handle, then run on an exclusive one. Records 2 and 4 are
// marked, so 1, 3 and 5 remain and move up: record 2 now holds n = 3.
TEST_F(TableTest, PackAndZapNeedExclusiveUse) {
    const std::string p = make("p.dbf", "n N(3,0), m M", Layout::Memo);
    {
        auto t = open(p);
        for (int i = 1; i <= 5; ++i)
            add(*t, {{"n", Value::numeric(i)}, {"m", Value::character(std::string_view("x"))}});
        std::string rec;
        for (std::uint32_t r : {2u, 4u}) {
            t->readRecord(r, rec);
            // Byte 0 of a record is the deletion flag; the record stays in the file and is counted
            // until a pack.
            rec[0] = '*';
            t->writeRecord(r, rec);
        }
        EXPECT_EQ(errorOf([&] { t->pack(); }), err::kExclusiveRequired);
        EXPECT_EQ(errorOf([&] { t->zap(); }), err::kExclusiveRequired);
    }
    auto t = open(p, Access::Exclusive);
    t->pack();
    ASSERT_EQ(t->recordCount(), 3u);
    EXPECT_EQ(get(*t, 2, "n").asDouble(), 3);
    EXPECT_EQ(get(*t, 3, "m").text(), "x");
    // The file must shrink as well: header, three records and the end mark byte, with nothing of
    // the old tail behind them.
    EXPECT_EQ(std::filesystem::file_size(p),
              t->structure().headerLength + 3u * t->structure().recordLength + 1);
    t->zap();
    EXPECT_EQ(t->recordCount(), 0u);
    // Zap empties the memo file down to its 512-byte header.
    EXPECT_EQ(std::filesystem::file_size(path("p.fpt")), 512u);
}

// Tries each kind of change on a read-only handle and compares both files byte by byte with copies
// taken before.
TEST_F(TableTest, ReadOnlyOpenNeverWrites) {
    const std::string p = make("r.dbf", "a C(4), m M", Layout::Memo);
    {
        auto t = open(p);
        add(*t, {{"a", Value::character(std::string_view("x"))},
                 {"m", Value::character(std::string_view("memo"))}});
    }
    const std::string before = slurp(p), memoBefore = slurp(path("r.fpt"));
    auto t = open(p, Access::ReadOnly);
    std::string rec;
    ASSERT_TRUE(t->readRecord(1, rec));
    // A memo value is refused already in setValue, before the record is written, since storing it
    // would mean writing to the memo file.
    EXPECT_EQ(errorOf([&] {
                  t->setValue(rec, *t->structure().find("m"),
                              Value::character(std::string_view("y")));
              }),
              err::kReadOnly);
    EXPECT_EQ(errorOf([&] { t->writeRecord(1, rec); }), err::kReadOnly);
    EXPECT_EQ(errorOf([&] { t->append(rec); }), err::kReadOnly);
    EXPECT_EQ(errorOf([&] { t->pack(); }), err::kReadOnly);
    // Locking and flushing still succeed on a read-only handle, so callers need no special path
    // for it.
    EXPECT_TRUE(t->lockRecord(1));
    t->flush(true);
    // Closes the table before the comparison, so that anything written on close would show too.
    t.reset();
    EXPECT_EQ(slurp(p), before);
    EXPECT_EQ(slurp(path("r.fpt")), memoBefore);
}

// Damaged files: each opens with a clear error, or with the count the file really holds.
TEST_F(TableTest, DamagedFilesFailClearlyOrOpenRepaired) {
    const std::string good = make("good.dbf", "a C(4), n N(4,0), m M", Layout::Memo);
    {
        auto t = open(good);
        for (int i = 0; i < 3; ++i)
            add(*t, {{"a", Value::character(std::string_view("ab"))},
                     {"m", Value::character(std::string_view("memo"))}});
    }
    const std::string bytes = slurp(good), memo = slurp(path("good.fpt"));
    const std::uint16_t header = bytes::le16(bytes.data() + 8);
    struct Damage {
        const char* name;
        // Changes copies of both files in place; every entry starts again from the undamaged
        // bytes.
        std::function<void(std::string& dbf, std::string& fpt)> apply;
        int error;  // 0: opens
        std::uint32_t count;
    };
    // The record is 1 + 4 + 4 + 10 = 19 bytes and the header 32 + 3 * 32 + 1 = 129. Cutting at
    // header + 2 * 19 + 5 leaves two whole records, hence a count of 2, and the terminator sits at
    // 32 + 96 = 128. A wrong count or a cut record can be mended from the file size; contradictory
    // lengths or descriptors cannot and give an error.
    const std::vector<Damage> damages = {
        {"count larger than file",
         [](std::string& d, std::string&) { bytes::putLe32(d.data() + 4, 1000); }, 0, 3},
        {"file cut inside record 3",
         [&](std::string& d, std::string&) { d.resize(header + 2 * 19 + 5); }, 0, 2},
        {"record length off",
         [](std::string& d, std::string&) { bytes::putLe16(d.data() + 10, 25); },
         err::kTableCorrupted, 0},
        {"descriptors cut", [](std::string& d, std::string&) { d.resize(32 + 40); },
         err::kTableCorrupted, 0},
        {"no terminator", [&](std::string& d, std::string&) { d[32 + 96] = 'X'; },
         err::kTableCorrupted, 0},
        {"header length past end",
         [](std::string& d, std::string&) { bytes::putLe16(d.data() + 8, 60000); },
         err::kTableCorrupted, 0},
        {"unknown version", [](std::string& d, std::string&) { d[0] = 0x7F; }, err::kNotATable, 0},
        {"bad field type", [](std::string& d, std::string&) { d[32 + 11] = '?'; },
         err::kTableCorrupted, 0},
        {"too short", [](std::string& d, std::string&) { d.resize(10); }, err::kNotATable, 0},
        {"memo missing", [](std::string&, std::string& m) { m = "<none>"; }, err::kMemoMissing, 0},
        {"memo header cut", [](std::string&, std::string& m) { m.resize(3); }, err::kMemoMissing,
         0},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::string dbf = bytes, fpt = memo;
        d.apply(dbf, fpt);
        spit(path("bad.dbf"), dbf);
        // A memo file from the round before would hide the case in which none exists.
        std::filesystem::remove(path("bad.fpt"));
        if (fpt != "<none>") spit(path("bad.fpt"), fpt);
        std::unique_ptr<Table> t;
        const int e = errorOf([&] { t = open(path("bad.dbf"), Access::ReadOnly); });
        EXPECT_EQ(e, d.error);
        if (t) {
            EXPECT_EQ(t->recordCount(), d.count);
        }
        t.reset();
        // The corrected count lives in the opened table; the damaged file stays as it was.
        EXPECT_EQ(slurp(path("bad.dbf")), dbf);
    }
}

// A bad memo pointer must not cost the rest of the record: the memo reads as empty, a warning
// names field and block, and the other field is still returned.
TEST_F(TableTest, AMemoPointerIntoTheHeaderOrPastTheEndReadsEmptyWithAWarning) {
    const std::string p = make("mp.dbf", "a C(2), m M", Layout::Vfp);
    {
        auto t = open(p);
        for (const char* memo : {"eins", "zwei", "drei", "vier"})
            add(*t, {{"a", Value::character(std::string_view("ok"))},
                     {"m", Value::character(std::string_view(memo))}});
    }
    std::string bytes = slurp(p);
    const std::uint16_t header = bytes::le16(bytes.data() + 8);
    const std::uint16_t reclen = bytes::le16(bytes.data() + 10);
    // 64-byte blocks: blocks 1-7 are the 512-byte header.
    const std::uint32_t pointers[] = {1, 7, 999999};
    // The pointer is a 4-byte binary number at offset 3, after the deletion flag and a C(2).
    // Record 4 keeps its pointer and serves as the control. Blocks 1 and 7 are the two ends of the
    // header range, since 512 / 64 makes 8 the first block for text.
    for (std::uint32_t r = 0; r < 3; ++r)
        bytes::putLe32(bytes.data() + header + r * reclen + 3, pointers[r]);
    spit(p, bytes);
    auto t = open(p, Access::ReadOnly);
    const struct {
        std::uint32_t recno;
        const char* memo;
        const char* warning;
    } rows[] = {
        {1, "", "Feld M: Block 1 liegt im Dateikopf"},
        {2, "", "Feld M: Block 7 liegt im Dateikopf"},
        {3, "", "Feld M: Block 999999 liegt hinter dem Dateiende"},
        {4, "vier", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.recno);
        EXPECT_EQ(get(*t, row.recno, "a").text(), "ok");
        EXPECT_EQ(get(*t, row.recno, "m").text(), row.memo);
        // Taking the warnings also empties the list: row 4 expects none although three records
        // before it gave one.
        const std::vector<std::string> warnings = t->takeWarnings();
        EXPECT_EQ(warnings,
                  row.warning ? std::vector<std::string>{row.warning} : std::vector<std::string>{});
    }
    // The same checks run over the whole table at once, with the record number put in front of
    // each message.
    EXPECT_EQ(
        t->checkMemoPointers(),
        (std::vector<std::string>{"Satz 1, Feld M: Block 1 liegt im Dateikopf",
                                  "Satz 2, Feld M: Block 7 liegt im Dateikopf",
                                  "Satz 3, Feld M: Block 999999 liegt hinter dem Dateiende"}));
}

TEST_F(TableTest, ReadsBothYearConventionsAndOtherHeaderLengths) {
    const std::string p = make("y.dbf", "a C(2)", Layout::Plain);
    std::string bytes = slurp(p);
    // Below 100 the year byte counts from 2000, so 24 gives 2024; tables created here store year -
    // 1900 instead.
    bytes[1] = 24;  // year mod 100
    // Another writer's header: terminator and one NUL (header one byte longer).
    bytes.insert(32 + 32 + 1, 1, '\0');
    // The terminator is at 64 and the extra NUL at 65, so records begin at 66. The reader has to
    // take this length from the header and not compute it from the number of fields.
    bytes::putLe16(bytes.data() + 8, 32 + 32 + 2);
    spit(p, bytes);
    auto t = open(p, Access::ReadOnly);
    EXPECT_EQ(t->structure().lastUpdate.year, 2024);
    EXPECT_EQ(t->structure().headerLength, 66);
}

// Handle a gives up at once, handle b tries for 300 ms. Locks of two handles must exclude each
// other even though both belong to this process.
TEST_F(TableTest, RecordLocksConflictBetweenHandlesAndTimeOut) {
    const std::string p = make("l.dbf", "n N(5,0)", Layout::Plain);
    auto a = open(p, Access::Shared, 0ms);
    add(*a, {{"n", Value::numeric(1)}});
    add(*a, {{"n", Value::numeric(2)}});
    auto b = open(p, Access::Shared, 300ms);
    ASSERT_TRUE(a->lockRecord(1));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(b->lockRecord(1));
    // The bound is 10 ms below the retry time to leave room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 290ms);
    EXPECT_TRUE(b->lockRecord(2));  // several locks at once, other records are free
    EXPECT_TRUE(a->lockHeader());
    EXPECT_FALSE(b->lockHeader());
    // A file lock cannot be had while another handle holds a record or the header.
    EXPECT_FALSE(b->lockFile());
    a->unlockAll();
    EXPECT_TRUE(b->lockRecord(1));
    // The record locks b holds itself do not stand in the way of its file lock.
    EXPECT_TRUE(b->lockFile());
    EXPECT_FALSE(a->lockRecord(2));
    b.reset();  // closing drops every lock
    EXPECT_TRUE(a->lockRecord(2));
}

// Classic POSIX record locks are dropped as soon as the process closes any descriptor of the file.
// Closing the second view must therefore not take away the lock of the first, which a third handle
// checks.
TEST_F(TableTest, ClosingASecondViewKeepsTheFirstViewsLocks) {
    const std::string p = make("v.dbf", "n N(5,0)", Layout::Plain);
    auto first = open(p);
    add(*first, {{"n", Value::numeric(1)}});
    ASSERT_TRUE(first->lockRecord(1));
    open(p).reset();  // a second view opened and closed in this process
    auto other = open(p);
    EXPECT_FALSE(other->lockRecord(1));
}

// Exclusion works in both directions: an open shared handle keeps an exclusive one out, and an
// exclusive one keeps out even a reader.
TEST_F(TableTest, ExclusiveOpenExcludesOtherOpeners) {
    const std::string p = make("x.dbf", "n N(5,0)", Layout::Plain);
    auto shared = open(p);
    EXPECT_EQ(errorOf([&] { open(p, Access::Exclusive); }), err::kAccessDenied);
    shared.reset();
    auto excl = open(p, Access::Exclusive);
    EXPECT_EQ(errorOf([&] { open(p, Access::ReadOnly); }), err::kAccessDenied);
}

// Two handles append in turn. The second append of a must get number 3 and not 2, so the count has
// to come from the file and not from what the handle remembers.
TEST_F(TableTest, AppendSeesRecordsOtherHandlesAdded) {
    const std::string p = make("c.dbf", "n N(5,0)", Layout::Plain);
    auto a = open(p), b = open(p);
    EXPECT_EQ(add(*a, {{"n", Value::numeric(1)}}), 1u);
    EXPECT_EQ(add(*b, {{"n", Value::numeric(2)}}), 2u);
    EXPECT_EQ(add(*a, {{"n", Value::numeric(3)}}), 3u);
    EXPECT_EQ(a->recordCount(true), 3u);
    EXPECT_EQ(get(*a, 2, "n").asDouble(), 2);
}

// Builds a dBASE III table by hand from one this engine wrote: version byte 0x83, a ten-digit
// pointer to block 1 and a .DBT file in place of the .fpt.
TEST_F(TableTest, ReadsDbaseMemosFromTheDbtFile) {
    const std::string p = make("d3.dbf", "a C(2), m M", Layout::Memo);
    {
        auto t = open(p);
        add(*t, {{"a", Value::character(std::string_view("x"))}});
    }
    std::string bytes = slurp(p);
    bytes[0] = static_cast<char>(0x83);
    const std::uint16_t header = bytes::le16(bytes.data() + 8);
    bytes.replace(header + 3, 10, "         1");
    spit(p, bytes);
    std::filesystem::remove(path("d3.fpt"));
    std::string dbt(512, '\0');
    // The first four bytes give the next free block. The text starts at byte 512, which is block 1
    // in blocks of 512 bytes.
    bytes::putLe32(dbt.data(), 2);
    dbt += "Text aus dBASE\x1A\x1A";
    dbt.resize(1024, '\0');
    // The upper case name beside d3.dbf checks that the memo file is found without regard to case.
    spit(path("D3.DBT"), dbt);
    auto t = open(p);
    EXPECT_EQ(get(*t, 1, "m").text(), "Text aus dBASE");
    std::string rec;
    t->readRecord(1, rec);
    // The table itself is open for writing, yet its dBASE memo can only be read, so a new text is
    // refused.
    EXPECT_EQ(errorOf([&] {
                  t->setValue(rec, *t->structure().find("m"),
                              Value::character(std::string_view("neu")));
              }),
              err::kReadOnly);
}

TEST_F(TableTest, DbaseIiiMemosEndAtADoubleMarkOrElseAtTheFirstSingleOne) {
    // A hex escape takes in all hex digits that follow, so the literals are split before "ary",
    // whose a would otherwise join the escape; the z of "zwei" is no hex digit. The first text
    // keeps its single mark because a double one follows later; the second has no double mark and
    // ends at the first single one.
    const struct {
        const char* what;
        std::string stored, read;
    } rows[] = {
        {"binary with a single mark inside",
         std::string("bin\x1A"
                     "ary\x1A\x1A"),
         "bin\x1A"
         "ary"},
        {"texts ended by single marks", "eins\x1Azwei", "eins"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string p = make("d3s.dbf", "m M", Layout::Memo);
        {
            auto t = open(p);
            add(*t, {});
        }
        std::string bytes = slurp(p);
        bytes[0] = static_cast<char>(0x83);
        bytes.replace(bytes::le16(bytes.data() + 8) + 1, 10, "         1");
        spit(p, bytes);
        std::filesystem::remove(path("d3s.fpt"));
        std::string dbt(512, '\0');
        bytes::putLe32(dbt.data(), 2);
        spit(path("d3s.dbt"), dbt + r.stored);
        auto t = open(p, Access::ReadOnly);
        EXPECT_EQ(get(*t, 1, "m").text(), r.read);
        t.reset();
        // The next row creates the same name again, and create refuses a file that exists.
        std::filesystem::remove(p);
        std::filesystem::remove(path("d3s.dbt"));
    }
}

// Covers a memo of one block, one that spans two blocks, and a block without the run mark that
// falls back to dBASE III reading.
TEST_F(TableTest, ReadsDbaseIvMemosInTheirOwnLayout) {
    const std::string p = make("d4.dbf", "a C(2), m M", Layout::Memo);
    {
        auto t = open(p);
        for (int i = 0; i < 3; ++i)
            add(*t, {{"a", Value::character(std::string_view("x"))}});
    }
    std::string bytes = slurp(p);
    bytes[0] = static_cast<char>(0x8B);
    const std::uint16_t header = bytes::le16(bytes.data() + 8);
    const std::uint16_t reclen = bytes::le16(bytes.data() + 10);
    // The second text takes blocks 2 and 3, so the third one is in block 4 and the next free block
    // is 5.
    bytes.replace(header + 3, 10, "         1");
    bytes.replace(header + reclen + 3, 10, "         2");
    bytes.replace(header + 2 * reclen + 3, 10, "         4");
    spit(p, bytes);
    std::filesystem::remove(path("d4.fpt"));
    // Block size 1024 at offset 20; a run starts FF FF 08 00 and its length with these 8
    // bytes; a block without that mark is dBASE III text up to 0x1A.
    std::string dbt(1024, '\0');
    bytes::putLe32(dbt.data(), 5);
    bytes::putLe16(dbt.data() + 20, 1024);
    const std::string first = "Erste Notiz\r\n", second(1500, 'z');
    for (const std::string* text : {&first, &second}) {
        std::string run = "\xFF\xFF\x08";
        // Added on its own, because a string built from a literal stops at the first NUL.
        run += '\0';
        run.resize(8);
        // The stated length includes the 8 bytes of the mark: 8 + 13 = 21 for the first text, 1508
        // for the second.
        bytes::putLe32(run.data() + 4, static_cast<std::uint32_t>(8 + text->size()));
        run += *text + "\x1F\x1F";  // garbage after the stated length is not part of it
        // Rounds up to whole blocks: 8 + 1500 + 2 = 1510 bytes become (1510 + 1023) / 1024 * 1024
        // = 2048.
        run.resize((run.size() + 1023) / 1024 * 1024, '\0');
        dbt += run;
    }
    dbt += std::string("dritte\x1A\x1A").append(1024 - 8, '\0');
    spit(path("d4.dbt"), dbt);
    auto t = open(p);
    EXPECT_EQ(get(*t, 1, "m").text(), first);
    EXPECT_EQ(get(*t, 2, "m").text(), second);
    EXPECT_EQ(get(*t, 3, "m").text(), "dritte");
    EXPECT_TRUE(t->takeWarnings().empty());
}

// Puts stray values into bytes 18 to 22 of both descriptors and opens the table under each non-VFP
// version. Taken as flags they would hide both fields from userFields, because the system bit is
// set.
TEST_F(TableTest, DescriptorFlagsCountOnlyInVisualFoxProTables) {
    const std::string p = make("f.dbf", "a C(2), n N(3,0)", Layout::Plain);
    {
        auto t = open(p);
        add(*t, {{"a", Value::character(std::string_view("ab"))}, {"n", Value::numeric(7)}});
    }
    std::string bytes = slurp(p);
    for (int i = 0; i < 2; ++i) {
        char* d = bytes.data() + 32 + 32 * i;
        d[18] = 0x17;  // seen in a dBASE III table: would read as system + nullable + binary
        bytes::putLe32(d + 19, 0x01020304);
    }
    for (const std::uint8_t version : {0x03, 0x83, 0xF5, 0x8B}) {
        SCOPED_TRACE(int(version));
        bytes[0] = static_cast<char>(version);
        spit(p, bytes);
        if (version != 0x03) spit(path("f.dbt"), std::string(512, '\0'));
        auto t = open(p, Access::ReadOnly);
        ASSERT_EQ(t->structure().userFields().size(), 2u);
        EXPECT_FALSE(t->structure().fields[0].nullable());
        EXPECT_EQ(t->structure().nullFlagsField, -1);
        EXPECT_EQ(get(*t, 1, "a").text(), "ab");
        EXPECT_EQ(get(*t, 1, "n").asDouble(), 7);
    }
}

TEST_F(TableTest, AFieldListEndedByALineFeedIsNamedAsSuch) {
    const std::string p = make("lf.dbf", "a C(2)", Layout::Plain);
    std::string bytes = slurp(p);
    // Replaces the terminator, which follows the single descriptor at 32 + 32 = 64. The error text
    // has to name the byte found, so the exception is caught here and not through errorOf.
    bytes[32 + 32] = '\n';
    spit(p, bytes);
    try {
        open(p, Access::ReadOnly);
        // Without this line the test would pass if the open succeeded, as the checks stand in the
        // catch block.
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::kTableCorrupted);
        EXPECT_NE(std::string(e.what()).find("Feldliste endet mit 0x0A statt 0x0D"),
                  std::string::npos)
            << e.what();
    }
}

// Both handles are open before the first append and have read 100 as the next value. Record 2 can
// get 105 only if the append takes the counter from the file again.
TEST_F(TableTest, AutoincrementValuesAreHandedOutOnceAcrossHandles) {
    const std::string p = make("ai.dbf", "id I, a C(2)", Layout::Vfp);
    std::string bytes = slurp(p);
    bytes[0] = 0x31;
    char* d = bytes.data() + 32;  // first descriptor
    d[18] = 0x0C;
    bytes::putLe32(d + 19, 100);
    d[23] = 5;
    spit(p, bytes);
    auto a = open(p), b = open(p);
    add(*a, {});
    add(*b, {});
    add(*a, {{"id", Value::integer(1)}});  // the next value wins over a given one
    EXPECT_EQ(b->recordCount(true), 3u);
    EXPECT_EQ(get(*b, 1, "id").integer(), 100);
    EXPECT_EQ(get(*b, 2, "id").integer(), 105);
    EXPECT_EQ(get(*b, 3, "id").integer(), 110);
    // After 100, 105 and 110 the descriptor on disk must hold 115, ready for any later opener.
    EXPECT_EQ(bytes::le32(slurp(p).data() + 32 + 19), 115u);
}

// Records the calls as short texts, so that one comparison covers their number, order and content.
TEST_F(TableTest, ObserversHearOfEveryAppendChangeAndDeletion) {
    struct Recorder : TableObserver {
        std::vector<std::string> events;
        void recordAppended(std::uint32_t r, std::string_view rec) override {
            // Skips the deletion flag at byte 0 and takes the three characters of field a.
            events.push_back("append " + std::to_string(r) + " " + std::string(rec.substr(1, 3)));
        }
        void recordChanged(std::uint32_t r, std::string_view before,
                           std::string_view after) override {
            events.push_back("change " + std::to_string(r) + " " +
                             std::string(before.substr(1, 3)) + ">" +
                             std::string(after.substr(1, 3)));
        }
        void deletionChanged(std::uint32_t r, bool deleted, std::string_view) override {
            events.push_back((deleted ? "delete " : "recall ") + std::to_string(r));
        }
        void tableRewritten() override { events.push_back("rewritten"); }
    } recorder;
    const std::string p = make("o.dbf", "a C(3)", Layout::Plain);
    auto t = open(p);
    // The table is given the address of the recorder, which is declared first and so outlives the
    // handle.
    t->addObserver(&recorder);
    add(*t, {{"a", Value::character(std::string_view("abc"))}});
    std::string rec;
    t->readRecord(1, rec);
    t->setValue(rec, *t->structure().find("a"), Value::character(std::string_view("xyz")));
    t->writeRecord(1, rec);
    rec[0] = '*';
    // Just the flag differs from the stored record, so this is reported as a deletion and not as a
    // change.
    t->writeRecord(1, rec);
    rec[0] = ' ';
    t->writeRecord(1, rec);
    t->writeRecord(1, rec);  // unchanged: nothing to tell
    t->removeObserver(&recorder);
    // Appended after the observer was removed, so it must not show up in the events.
    add(*t, {});
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"append 1 abc", "change 1 abc>xyz",
                                                         "delete 1", "recall 1"}));
}

// Random damage to the header, the records and the memo file: opening and reading every
// field either works or throws `xbase::Error`; nothing else happens (run under the sanitizers).
TEST_F(TableTest, RandomlyDamagedFilesNeverCrashTheReader) {
    const std::string p =
        make("z.dbf", "a C(5), n N(6,2), d D, m M, v V(6) null, i I, t T", Layout::Vfp);
    {
        auto t = open(p);
        for (int i = 0; i < 4; ++i)
            add(*t, {{"a", Value::character(std::string_view("abc"))},
                     {"n", Value::numeric(i)},
                     {"m", Value::character(std::string(70 * i, 'm'))},
                     {"v", Value::character(std::string_view("vv"))}});
    }
    const std::string bytes = slurp(p), memo = slurp(path("z.fpt"));
    // A fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 random(4711);
    for (int round = 0; round < 400; ++round) {
        std::string dbf = bytes, fpt = memo;
        // Every third round damages the memo file, the others the table.
        std::string& target = round % 3 == 2 ? fpt : dbf;
        const int hits = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < hits; ++k) {
            // Odd rounds aim at the first 400 bytes, where a table has its header record and
            // descriptors; hits spread over the whole file would seldom land there.
            const std::size_t at = round % 2 ? random() % std::min<std::size_t>(target.size(), 400)
                                             : random() % target.size();
            target[at] = static_cast<char>(random() % 256);
        }
        if (round % 17 == 0) target.resize(random() % target.size());
        spit(path("zz.dbf"), dbf);
        spit(path("zz.fpt"), fpt);
        try {
            auto t = open(path("zz.dbf"), Access::ReadOnly);
            std::string rec;
            Value v;
            for (std::uint32_t r = 1; r <= t->recordCount(true); ++r) {
                if (!t->readRecord(r, rec)) continue;
                for (const Field* f : t->structure().userFields()) {
                    // Catches errors field by field, so that one bad memo does not keep the
                    // remaining fields and records from being read.
                    try {
                        t->getValue(rec, *f, v);
                    } catch (const Error&) {
                    }
                }
            }
        } catch (const Error&) {
        }
    }
}

// A seek and a few steps forward read about what they use; a scan reads in windows that grow
// to the full size, so that it needs few reads.
TEST_F(TableTest, ReadAheadGrowsWithTheScan) {
    const std::string p = make("ra.dbf", "t C(99)", Layout::Plain);
    {
        auto t = open(p, Access::Exclusive);
        for (int i = 1; i <= 3000; ++i)
            add(*t, {{"t", Value::character(std::to_string(i))}});
    }
    FailingFileSystem watching(0);
    auto t = Table::open(watching, p, Access::Shared, 0ms);
    std::string rec;
    // Counting starts after the open, so reading the header is not included.
    watching.reads = {};
    for (std::uint32_t r = 1000; r < 1003; ++r)
        ASSERT_TRUE(t->readRecord(r, rec, true));
    // Three records of 100 bytes are needed; the limit allows a small first window but not a full
    // one of 64 KB.
    EXPECT_LE(watching.reads.bytes, 4096);
    watching.reads = {};
    for (std::uint32_t r = 1; r <= 3000; ++r) {
        ASSERT_TRUE(t->readRecord(r, rec, true));
        // Compares the content as well, since a mistake where one window follows another would
        // return the wrong record without an error.
        ASSERT_EQ(rec.substr(1, std::to_string(r).size()), std::to_string(r));
    }
    // Windows of 2 to 64 KB cover 126 KB in 6 reads, and the rest of the 300,000 bytes takes 3
    // more; the limit leaves some slack.
    EXPECT_LE(watching.reads.calls, 12);  // 300,000 bytes: windows of 2, 4, … 64 KB
}

// Writes that fail after a budget of bytes: the error reaches the caller, and the table stays
// readable with what was committed before.
TEST_F(TableTest, AFailedWriteLeavesTheCommittedRecordsAndReleasesTheHeader) {
    const std::string p = make("f.dbf", "n N(5,0)", Layout::Plain);
    // An append costs 14 bytes here: 6 for the record, 1 for the end mark and 7 in the header. The
    // budget of 45 bytes pays for three of them and breaks off 3 bytes into the fourth.
    FailingFileSystem failing(3 * (6 + 1 + 7) + 3);
    auto t = Table::open(failing, p, Access::Shared, 0ms);
    std::uint32_t appended = 0;
    EXPECT_EQ(errorOf([&] {
                  // The loop ends through the exception alone. The assignment happens after add
                  // has returned, so appended keeps the number of the last complete append.
                  for (;;)
                      appended = add(*t, {{"n", Value::numeric(appended + 1)}});
              }),
              err::kWriteError);
    EXPECT_EQ(appended, 3u);
    auto other = open(p);
    // The failed handle is still open at this point, so the header lock must have been released on
    // the error path and not by closing.
    EXPECT_TRUE(other->lockHeader());
    EXPECT_EQ(other->recordCount(true), 3u);
    EXPECT_EQ(get(*other, 3, "n").asDouble(), 3);
}

// A pack that fails midway (a process killed, a full disk) leaves the table as it was: no
// record is lost or seen twice, and the new file beside it is gone.
TEST_F(TableTest, PackRewritesRecordsInPlace) {
    const std::string p = make("pk.dbf", "n N(5,0)", Layout::Plain);
    {
        auto t = open(p);
        for (int i = 1; i <= 4; ++i)
            add(*t, {{"n", Value::numeric(i)}});
        std::string rec;
        ASSERT_TRUE(t->readRecord(1, rec));
        rec[0] = '*';
        t->writeRecord(1, rec);
    }
    const std::string before = slurp(p);
    FailingFileSystem failing(2 * 6);  // two records of the new file, then the disk is full
    {
        auto t = Table::open(failing, p, Access::Exclusive, 0ms);
        // Three records of 6 bytes remain to be copied, and the budget ends after the second.
        EXPECT_EQ(errorOf([&] { t->pack(); }), err::kWriteError);
        EXPECT_EQ(t->recordCount(true), 4u);
    }
    EXPECT_EQ(slurp(p), before);
    EXPECT_FALSE(std::filesystem::exists(p + ".pack~"));
    // Pack puts a new file in place of the old one, which could lose its permissions; group write
    // is set here to see that it survives.
    std::filesystem::permissions(
        p, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
               std::filesystem::perms::group_read | std::filesystem::perms::group_write);
    auto t = open(p, Access::Exclusive);
    t->pack();
    EXPECT_EQ(t->recordCount(true), 3u);
    EXPECT_EQ(get(*t, 1, "n").asDouble(), 2);
    EXPECT_EQ(get(*t, 3, "n").asDouble(), 4);
    t.reset();
    EXPECT_EQ(std::filesystem::status(p).permissions() & std::filesystem::perms::group_write,
              std::filesystem::perms::group_write);
    // One record of 6 bytes is gone and nothing else has changed in size.
    EXPECT_EQ(slurp(p).size(), before.size() - 6);
    // Opens shared after the exclusive handle was closed, to see that nothing of its claim is left
    // on the new file.
    EXPECT_EQ(errorOf([&] { open(p, Access::Shared); }), 0);
}

TEST_F(TableTest, FieldListsAreCheckedBeforeAnythingIsWritten) {
    // Among the reasons: a length must fit one byte, a name has ten characters at most in its 11
    // bytes with NUL, names differ by more than case, and N(5,4) leaves no digit before the point.
    // T, null and M are valid in other layouts but not in Plain.
    const char* bad[] = {
        "",         "a X(3)", "a C(0)",      "a C(300)", "toolongname1 C(2)", "a C(2), A N(3)",
        "a N(5,4)", "a T",    "a C(2) null", "a M",      "1a C(2)",           "a C(2"};
    for (const char* fields : bad) {
        SCOPED_TRACE(fields);
        EXPECT_EQ(errorOf([&] { make("bad.dbf", fields, Layout::Plain); }), err::kSyntax);
        EXPECT_FALSE(std::filesystem::exists(path("bad.dbf")));
    }
    make("twice.dbf", "a C(2)", Layout::Plain);
    // The name differs in case alone, so create has to look for existing files as open does,
    // without regard to case.
    EXPECT_EQ(errorOf([&] { make("TWICE.DBF", "a C(2)", Layout::Plain); }), err::kFileExists);
}

}  // namespace
}  // namespace xbase
