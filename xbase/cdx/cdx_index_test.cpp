/*
 * Exercises index tags through real table and index files: the byte form of keys, updates refused
 * before anything is written, seeks, locking between handles, and the reporting of damaged pages.
 * Records are added and changed through the table, which tells the index as its observer; walk()
 * then gives a tag's pairs of key and record number in tag order, to compare with an expected list
 * or a model. reopen() replaces the handles in table_ and index_, so what follows is read from the
 * files. Tests that edit file bytes either close the handles first or reopen afterwards.
 */
#include "xbase/cdx/cdx_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"
#include "xbase/cdx/cdx_order.h"
#include "xbase/cdx/cdx_test_support.h"
#include "xbase/file/lock_offsets.h"

namespace xbase {
namespace {

using testing::CdxFixture;

class CdxIndexTest : public CdxFixture {};

// resize works both ways: pad("AB", 4) appends two blanks, while a longer string would be cut to
// n. Model keys need the full field width because walk() returns them at that width.
std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// Encodes with the index's own function, so the key can be compared byte for byte with a stored
// one. std::string compares bytes as unsigned, which lets a std::set of such keys sort as the tag
// does.
std::string numKey(double d) {
    std::string k(8, '\0');
    cdxEncodeDouble(d, k.data());
    return k;
}

// Turns the outcome of f into a number that can be compared: the number of the Error it threw, or
// 0 if it returned normally. An exception of another type is not caught and fails the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

// Keeps the order of the entries, so one comparison checks both which records are in a tag and how
// they are sorted.
std::vector<std::uint32_t> recnos(const std::vector<std::pair<std::string, std::uint32_t>>& w) {
    std::vector<std::uint32_t> out;
    for (const auto& e : w)
        out.push_back(e.second);
    return out;
}

// A key that cannot be built (a NULL in a tag that is not nullable, a type the tag does not
// take) refuses the append or the change before anything is written: no record is left out
// of the index.
TEST_F(CdxIndexTest, CommittedRecordLeftOutOfTheIndex) {
    makeTable("c C(5), n N(3,0)");
    // Not NULL on a blank record, so the tag is not nullable; NULL for n = 9.
    index_->createTag({"C", "IIF(n = 9, .NULL., c)", "", false, false, false});
    // The values in braces are the tag name, the key expression, the filter, and then the flags
    // for unique, candidate and descending. The filter n > 0 keeps a record out of this tag
    // without refusing it.
    index_->createTag({"N", "n", "n > 0", false, false, false});
    ASSERT_FALSE(index_->requireTag("C").format().nullable);
    add({{"c", Value::character("A")}, {"n", Value::numeric(1)}});
    // The whole file is kept, header included, so that a record count or a record written before
    // the refusal would show up in the comparison below.
    const std::string before = slurp(tablePath_);
    try {
        add({{"c", Value::character("B")}, {"n", Value::numeric(9)}});
        // ADD_FAILURE does not throw: it notes the failure and goes on, so it cannot end up in the
        // catch block by mistake.
        ADD_FAILURE() << "NULL key taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::kTypeMismatch);
        EXPECT_STREQ(e.what(), "Tag C: NULL-Werte können nicht indiziert werden");
    }
    // Only n changes here, yet the key of C becomes NULL, because its expression depends on n as
    // well as on c.
    EXPECT_EQ(errorOf([&] { change(1, {{"n", Value::numeric(9)}}); }), err::kTypeMismatch);
    EXPECT_EQ(slurp(tablePath_), before);
    EXPECT_EQ(table_->recordCount(true), 1u);
    EXPECT_TRUE(index_->check().empty());
    // The keys computed for the check are the ones the update stores.
    add({{"c", Value::character("B")}, {"n", Value::numeric(2)}});
    // One change moves a key and drops another: "Z" puts record 1 behind record 2 in C, and n = 0
    // no longer meets the filter of N, which leaves record 2 alone there.
    change(1, {{"c", Value::character("Z")}, {"n", Value::numeric(0)}});
    EXPECT_EQ(recnos(walk("C")), (std::vector<std::uint32_t>{2, 1}));
    EXPECT_EQ(recnos(walk("N")), (std::vector<std::uint32_t>{2}));
    EXPECT_TRUE(index_->check().empty());
}

// The loop variable must be unsigned: the byte 0x80 then gives the digits 8 and 0, while a
// negative char shifted right would index before the start of the table.
std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Integer fields give 4-byte keys (value + 0x80000000, big-endian); a tag that can meet NULL
// has option 0x02 and a marker byte before each key (0x80 value, 0x00 NULL). Both are written,
// kept through changes and read again after reopening.
TEST_F(CdxIndexTest, IntegerAndNullableKeysInTheFamilysForm) {
    // The field code is never set below, so its three keys are all blanks and must come out in
    // record number order.
    makeTable("id I, name C(6) NULL, qty N(4,0) NULL, code C(3)");
    index_->createTag({"ID", "id", "", false, false, false});
    index_->createTag({"NAME", "name", "", false, false, false});
    index_->createTag({"QTY", "qty", "", false, false, false});
    index_->createTag({"CODE", "code", "", false, false, false});
    add({{"id", Value::integer(5)}, {"name", Value::character("bb")}, {"qty", Value::numeric(2)}});
    add({{"id", Value::integer(-2)}, {"name", Value::null()}, {"qty", Value::null()}});
    add({{"id", Value::integer(70000)},
         {"name", Value::character("aa")},
         {"qty", Value::numeric(-1)}});
    // The smallest 32-bit integer, written as a subtraction because 2147483648 does not fit an
    // int. Its key is the lower end of the range, 00000000, and record 1 moves to the front of ID.
    change(1, {{"id", Value::integer(-2147483647 - 1)}});
    // The first round looks through the handles that wrote the keys, the second through new ones
    // that have to read header, format and keys from the file.
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened);
        if (reopened) reopen(Access::Shared);
        // Worked keys: 70000 is 0x11170, so its ID key is 80011170, and -2 gives 7ffffffe. In QTY
        // the marker 80 comes first; 2 is the double 4000000000000000 with its sign bit flipped,
        // and -1 is bff0000000000000 with all bits flipped, so that negative numbers sort below
        // positive ones. A NULL key is zero throughout and sorts first. The marker makes the key
        // lengths 6 + 1 and 8 + 1.
        const struct {
            const char* tag;
            std::size_t keyLength;
            bool nullable;
            std::vector<std::string> keys;  // hex, in order
            std::vector<std::uint32_t> recnos;
        } rows[] = {
            {"ID", 4, false, {"00000000", "7ffffffe", "80011170"}, {1, 2, 3}},
            {"NAME", 7, true, {"00000000000000", "80616120202020", "80626220202020"}, {2, 3, 1}},
            {"QTY",
             9,
             true,
             {"000000000000000000", "80400fffffffffffff", "80c000000000000000"},
             {2, 3, 1}},
            {"CODE", 3, false, {"202020", "202020", "202020"}, {1, 2, 3}},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.tag);
            const CdxTag& t = index_->requireTag(r.tag);
            EXPECT_EQ(t.header().keyLength, r.keyLength);
            EXPECT_EQ(t.header().nullable(), r.nullable);
            EXPECT_EQ(t.format().nullable, r.nullable);
            const auto entries = walk(r.tag);
            std::vector<std::string> keys;
            for (const auto& e : entries)
                keys.push_back(hex(e.first));
            EXPECT_EQ(keys, r.keys);
            EXPECT_EQ(recnos(entries), r.recnos);
        }
        EXPECT_TRUE(index_->check().empty());
    }
    CdxOrder byId(*index_, index_->requireTag("ID"));
    EXPECT_EQ(byId.seek(Value::integer(70000), true).recno, 3u);
    CdxOrder byName(*index_, index_->requireTag("NAME"));
    // The search value has no marker byte of its own, yet "a" has to match "aa" in record 3 and
    // step over the NULL entry before it.
    EXPECT_EQ(byName.seek(Value::character("a"), false).recno, 3u);
    EXPECT_EQ(cdxKeyText(index_->requireTag("NAME").format(), std::string(7, '\0')), ".NULL.");
    EXPECT_EQ(cdxKeyText(index_->requireTag("ID").format(), std::string("\x7f\xff\xff\xfe", 4)),
              "-2");
}

// A tag the engine cannot keep right leaves the table usable: it opens, other tags work, the
// tag itself is refused as an order, and updates are refused before anything is written.
TEST_F(CdxIndexTest, UnexpectedTagMakesTableUnopenable) {
    struct Case {
        const char* what;
        const char* broken;  // the tag that cannot be used
        const char* fine;
        // Closes the index and changes bytes in a file behind its back; the loop below reopens
        // both files afterwards.
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"key length", "QTY", "NAME",
         [this] {  // the numeric tag's header says 4 bytes
             // Path and offset are read while index_ still exists; after the reset there is
             // nothing left to ask.
             const std::string cdx = index_->file().path();
             const std::uint32_t at = index_->requireTag("QTY").tree().headerOffset() + 12;
             index_.reset();
             std::string bytes = slurp(cdx);
             bytes::putLe16(bytes.data() + at, 4);
             spit(cdx, bytes);
         }},
        {"expression", "NAME", "QTY",
         [this] {  // the key expression no longer parses
             const std::string cdx = index_->file().path();
             const std::uint32_t at = index_->requireTag("NAME").tree().headerOffset() + 512;
             index_.reset();
             std::string bytes = slurp(cdx);
             // Makes sure that the offset really points at the expression. Inside the lambda a
             // failed ASSERT leaves only the lambda, not the test.
             ASSERT_EQ(bytes.substr(at, 4), "name");
             // The replacement has the same length as the text it covers, so nothing behind it in
             // the file moves.
             bytes.replace(at, 4, "na(e");
             spit(cdx, bytes);
         }},
        {"collation", "NAME", "QTY",
         [this] {  // the record behind the first key no longer has that key
             // Both handles are closed, the index before the table it works on. Only the table
             // file is edited: the index keeps the key "APPLE" while record 1 now reads "apple".
             index_.reset();
             table_.reset();
             std::string bytes = slurp(tablePath_);
             bytes.replace(bytes.find("APPLE"), 5, "apple");
             spit(tablePath_, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first three letters of the case name give the table name, such as key.dbf or
        // exp.dbf, so the cases do not meet each other's damaged files.
        makeTable("name C(10), qty N(8,2)", std::string(c.what).substr(0, 3) + ".dbf");
        index_->createTag({"NAME", "name", "", false, false, false});
        index_->createTag({"QTY", "qty", "", false, false, false});
        add({{"name", Value::character("APPLE")}, {"qty", Value::numeric(1)}});
        add({{"name", Value::character("PEAR")}, {"qty", Value::numeric(2)}});
        c.damage();
        ASSERT_NO_THROW(reopen(Access::Exclusive));
        const char* broken = c.broken;
        const char* fine = c.fine;
        EXPECT_EQ(walk(fine).size(), 2u);
        EXPECT_EQ(errorOf([&] { CdxOrder o(*index_, index_->requireTag(broken)); }),
                  err::kIndexCorrupt);
        // Taken after the reopening, so that the comparison covers just the three refused
        // operations that follow.
        const std::string table = slurp(tablePath_), cdx = slurp(index_->file().path());
        EXPECT_EQ(errorOf([&] { add({{"qty", Value::numeric(3)}}); }), err::kIndexCorrupt);
        // When NAME is the broken tag, this change touches only the field of the usable one. It is
        // refused all the same: one unusable tag blocks updates of the whole table.
        EXPECT_EQ(errorOf([&] { change(2, {{"qty", Value::numeric(5)}}); }), err::kIndexCorrupt);
        EXPECT_EQ(errorOf([&] { table_->pack(); }), err::kIndexCorrupt);
        EXPECT_EQ(slurp(tablePath_), table);
        EXPECT_EQ(slurp(index_->file().path()), cdx);
        const auto problems = index_->check();
        ASSERT_EQ(problems.size(), 1u);
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the name of the broken tag. Together with the count of 1 it shows that the
        // other tag is not reported.
        EXPECT_EQ(problems[0].rfind(std::string("Tag ") + broken + ":", 0), 0u) << problems[0];
    }
}

// In shared use the update lock taken for a candidate check is held until the record's key is
// stored: no other process can take the same key between the check and the update.
TEST_F(CdxIndexTest, CandidateCheckHoldsTheIndexLockThroughTheUpdate) {
    makeTable("code C(4)");
    index_->createTag({"CODE", "code", "", false, true, false});
    reopen(Access::Shared);
    // Looks at the lock from inside an append. The table calls recordChecking before the record is
    // written; at that moment a second file handle tries to take the update lock, and its failure
    // shows that the index holds it.
    struct Probe : TableObserver {
        File* other = nullptr;
        bool lockedBetween = false;
        void recordChecking(std::uint32_t, std::string_view, std::string_view) override {
            lockedBetween = !other->tryLock(lockpos::kIndexUpdate, 1, LockKind::Exclusive);
            // If the lock could be taken after all, it is given back, as the probe must not keep
            // the byte that the index needs for its own update.
            if (!lockedBetween) other->unlock(lockpos::kIndexUpdate, 1);
        }
        void recordAppended(std::uint32_t, std::string_view) override {}
        void recordChanged(std::uint32_t, std::string_view, std::string_view) override {}
        void deletionChanged(std::uint32_t, bool, std::string_view) override {}
        void tableRewritten() override {}
    } probe;
    const auto other = fs_.open(index_->file().path(), OpenMode::ReadWrite);
    probe.other = other.get();
    table_->addObserver(&probe);  // after the index: it checks while the index's check holds
    add({{"code", Value::character("A1")}});
    EXPECT_TRUE(probe.lockedBetween);
    ASSERT_TRUE(other->tryLock(lockpos::kIndexUpdate, 1, LockKind::Exclusive));  // released
    other->unlock(lockpos::kIndexUpdate, 1);
    EXPECT_EQ(errorOf([&] { add({{"code", Value::character("A1")}}); }), err::kUniqueViolated);
    // The refused append has to release the lock too. Left held, it would block the writers of
    // other handles.
    ASSERT_TRUE(other->tryLock(lockpos::kIndexUpdate, 1, LockKind::Exclusive));
    other->unlock(lockpos::kIndexUpdate, 1);
    // The probe is a local object while table_ lives on in the fixture, so it has to be taken off
    // the observer list before the test ends.
    table_->removeObserver(&probe);
    EXPECT_EQ(recnos(walk("CODE")), (std::vector<std::uint32_t>{1}));
}

// A table created over an old one does not inherit the old index or memo file, whatever
// their letter case: the next index opened for it starts without the old tags.
TEST_F(CdxIndexTest, OverwrittenTableKeepsNoStaleCompanions) {
    makeTable("name C(10), note M");
    index_->createTag({"NAME", "name", "", false, false, false});
    // Both handles are closed before the files are renamed and the table is created anew over
    // them.
    index_.reset();
    table_.reset();
    std::filesystem::rename(path("items.cdx"), path("ITEMS.CDX"));
    std::filesystem::rename(path("items.fpt"), path("Items.Fpt"));
    Table::create(fs_, tablePath_, parseFieldList("qty N(4,0)"), {}, true);
    // The new structure has no memo field and no index yet, so the table file has to be the only
    // entry left in the directory.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"items.dbf"});
    reopen(Access::Exclusive, true);
    index_->createTag({"QTY", "qty", "", false, false, false});
    ASSERT_EQ(index_->tags().size(), 1u);
    EXPECT_EQ(index_->tags()[0]->name(), "QTY");
}

// Runs seeks over a small table in ascending and descending tags: whether a key counts as found,
// where the cursor lands when it does not, and how moves continue from a given record.
TEST_F(CdxIndexTest, SeeksByExactSettingDirectionAndBound) {
    makeTable("name C(10), qty N(8,2)");
    index_->createTag({"NAME", "name", "", false, false, false});
    index_->createTag({"NAMED", "name", "", false, false, true});
    index_->createTag({"QTY", "qty", "", false, false, false});
    add({{"NAME", Value::character("APPLE")}, {"QTY", Value::numeric(1)}});
    add({{"NAME", Value::character("APRICOT")}, {"QTY", Value::numeric(2)}});
    add({{"NAME", Value::character("BANANA")}, {"QTY", Value::numeric(3)}});
    add({{"NAME", Value::character("APPLE")}, {"QTY", Value::numeric(-4)}});

    // "APPLE" is in records 1 and 4, and equal keys sort by record number. The descending tag is
    // the exact reverse of the ascending one, so there record 4 comes before record 1.
    EXPECT_EQ(recnos(walk("NAME")), (std::vector<std::uint32_t>{1, 4, 2, 3}));
    EXPECT_EQ(recnos(walk("NAMED")), (std::vector<std::uint32_t>{3, 2, 4, 1}));
    EXPECT_EQ(recnos(walk("QTY")), (std::vector<std::uint32_t>{4, 1, 2, 3}));

    struct Case {
        const char* tag;
        const char* key;
        bool exact;
        bool found;
        std::uint32_t recno;  // where the seek (near) stops, 0 = end
    };
    // An inexact seek matches a prefix: "AP" finds "APPLE". An exact one does not, but still stops
    // at the same place. "APPLEX" falls between "APPLE" and "APRICOT" and stops at record 2. In
    // the descending tag "AP" meets "APRICOT" first; "B0" sorts below "BANANA", so the next entry
    // is record 2; "0" is below all keys and ends at 0. The empty key is a prefix of all of them.
    const Case cases[] = {
        {"NAME", "AP", false, true, 1},   {"NAME", "AP", true, false, 1},
        {"NAME", "APPLE", true, true, 1}, {"NAME", "APPLEX", false, false, 2},
        {"NAME", "C", false, false, 0},   {"NAME", "", false, true, 1},
        {"NAMED", "AP", false, true, 2},  {"NAMED", "APPLE", true, true, 4},
        {"NAMED", "B0", false, false, 2}, {"NAMED", "0", false, false, 0},
    };
    for (const Case& c : cases) {
        CdxOrder order(*index_, index_->requireTag(c.tag));
        const auto r = order.seek(Value::character(c.key), c.exact);
        EXPECT_EQ(r.found, c.found) << c.tag << " " << c.key;
        EXPECT_EQ(r.recno, c.recno) << c.tag << " " << c.key;
    }
    CdxOrder qty(*index_, index_->requireTag("QTY"));
    EXPECT_TRUE(qty.seek(Value::numeric(2), false).found);
    EXPECT_FALSE(qty.seek(Value::numeric(2.5), false).found);
    // lastBelow places the cursor on the last entry strictly under the bound, here 2 under 3. Each
    // keyBelow then goes one entry further down, to 1 and to -4, and gives 0 once the start is
    // passed.
    EXPECT_EQ(qty.lastBelow(Value::numeric(3)), 2u);
    EXPECT_EQ(qty.keyBelow(), 1u);
    EXPECT_EQ(qty.keyBelow(), 4u);
    EXPECT_EQ(qty.keyBelow(), 0u);
    EXPECT_EQ(qty.lastBelow(Value::numeric(-10)), 0u);
    // A value of the wrong type is an error and must not look like a key that was not found.
    EXPECT_THROW(qty.seek(Value::character("x"), false), Error);
    // A field's number is the nearest double to its digits, the same as the literal's.
    change(3, {{"QTY", Value::numeric(-6.69, 2)}});
    EXPECT_EQ(qty.seek(Value::numeric(-6.69), false).recno, 3u);
    EXPECT_TRUE(qty.seek(Value::numeric(-6.69), false).found);

    // A record the cursor never visited is placed by its key.
    CdxOrder name(*index_, index_->requireTag("NAME"));
    // This cursor is new and has no position, so it must find record 4 by its key "APPLE" before
    // it can step to record 2. Stepping back from the first entry gives 0.
    EXPECT_EQ(name.next(4), 2u);
    EXPECT_EQ(name.previous(2), 4u);
    EXPECT_EQ(name.previous(1), 0u);
    CdxOrder named(*index_, index_->requireTag("NAMED"));
    EXPECT_EQ(named.next(4), 1u);
    EXPECT_EQ(named.previous(3), 0u);
}

// The index against an ordered model, after every step of random appends, key changes,
// deletions, recalls and packs. Long character keys make nodes split and merge often.
TEST_F(CdxIndexTest, FollowsAModelThroughRandomChanges) {
    makeTable("name C(40), qty N(10,2), day D, code C(4)");
    index_->createTag({"NAME", "name", "", false, false, false});
    index_->createTag({"QTY", "qty", "", false, false, false});
    index_->createTag({"DAYD", "day", "", false, false, true});
    index_->createTag({"CODEU", "code", "qty > 300", true, false, false});

    struct Rec {
        std::string name;
        double qty;
        std::int32_t day;
        std::string code;
        bool deleted = false;
    };
    // Record numbers start at 1, so recs[r - 1] is record r.
    std::vector<Rec> recs;
    using Set = std::set<std::pair<std::string, std::uint32_t>>;
    // One sorted set for each tag, in ascending order of key and then record number. The
    // descending tag is handled by reversing a copy when comparing.
    std::map<std::string, Set> model;
    // Returns false if the filter keeps the record out of the tag; key is then not set. Only CODEU
    // has a filter.
    auto keyOf = [](const std::string& tag, const Rec& r, std::string& key) {
        if (tag == "NAME") key = pad(r.name, 40);
        if (tag == "QTY") key = numKey(r.qty);
        if (tag == "DAYD") key = numKey(r.day);
        if (tag == "CODEU") {
            if (!(r.qty > 300)) return false;
            key = pad(r.code, 4);
        }
        return true;
    };
    const std::vector<std::string> tags = {"NAME", "QTY", "DAYD", "CODEU"};
    auto modelAdd = [&](std::uint32_t recno) {
        for (const auto& t : tags) {
            std::string k;
            if (!keyOf(t, recs[recno - 1], k)) continue;
            Set& s = model[t];
            if (t == "CODEU") {
                // A unique tag holds the first record that came with a key and skips later ones.
                // Record numbers start at 1, so searching for {k, 0} lands on the entry for k, if
                // there is one.
                auto it = s.lower_bound({k, 0});
                if (it != s.end() && it->first == k) continue;
            }
            s.insert({k, recno});
        }
    };
    // Must run while recs still holds the old values, as the keys to erase are computed from them.
    // In CODEU only the exact pair goes: if records 1 and 2 share a code and record 1 gives it up,
    // record 2 does not move in by itself.
    auto modelRemove = [&](std::uint32_t recno) {
        for (const auto& t : tags) {
            std::string k;
            if (keyOf(t, recs[recno - 1], k)) model[t].erase({k, recno});
        }
    };
    // The fixed seed repeats the same run each time, so a step number in a failure message can be
    // reproduced.
    std::mt19937 rng(20261221);
    auto randomName = [&]() {
        // One name in four is one of just 26 values, which makes equal keys with different record
        // numbers common.
        if (rng() % 4 == 0) return "ZZ" + std::string(1, char('A' + rng() % 26));
        std::string s;
        // Lengths run from 1 to 40. The first three letters come from A to C only, so many keys
        // share a prefix.
        const std::size_t n = 1 + rng() % 40;
        for (std::size_t i = 0; i < n; ++i)
            s += char('A' + rng() % (i < 3 ? 3 : 26));
        return s;
    };
    auto randomRec = [&]() {
        Rec r;
        r.name = randomName();
        // Gives -1000.00 to 1000.00 in steps of a cent. The remainder is converted to int before
        // the subtraction, since an unsigned value would wrap instead of going negative. Only part
        // of the range passes the filter qty > 300.
        r.qty = double(int(rng() % 200001) - 100000) / 100.0;
        // One date in ten is empty, which the model keys as 0; the others share 300 days, so dates
        // repeat as well.
        r.day = rng() % 10 == 0 ? 0 : 2450000 + std::int32_t(rng() % 300);
        // There are only 36 codes, so the unique tag often meets a key it already has.
        r.code = std::string(1, char('A' + rng() % 6)) + char('A' + rng() % 6);
        return r;
    };
    auto values = [](const Rec& r) -> Values {
        return {{"NAME", Value::character(r.name)},
                {"QTY", Value::numeric(r.qty, 2)},
                {"DAY", Value::date(r.day)},
                {"CODE", Value::character(r.code)}};
    };
    bool sawFreePages = false;
    for (int step = 0; step < 2500; ++step) {
        const unsigned op = rng() % 100;
        // With no records left, as after a pack that removed all of them, an append is forced: the
        // other branches take a remainder by recs.size(), which must not be 0.
        if (op < 40 || recs.empty()) {
            recs.push_back(randomRec());
            ASSERT_EQ(add(values(recs.back())), recs.size());
            modelAdd(std::uint32_t(recs.size()));
        } else if (op < 80) {
            const std::uint32_t r = 1 + rng() % recs.size();
            // The old keys leave the model before recs[r - 1] is overwritten; the other way round,
            // the new keys would be looked for and the old ones would stay.
            modelRemove(r);
            Rec n = randomRec();
            n.deleted = recs[r - 1].deleted;
            if (rng() % 3 == 0) n.qty = recs[r - 1].qty;  // change one key, leave another
            recs[r - 1] = n;
            change(r, values(n));
            modelAdd(r);
        } else if (op < 92) {
            const std::uint32_t r = 1 + rng() % recs.size();
            // The model's sets are left alone: a deleted record keeps its keys, and only a pack
            // takes them out. A recall therefore changes no key either.
            recs[r - 1].deleted = true;
            setDeleted(r, true);
        } else if (op < 98) {
            const std::uint32_t r = 1 + rng() % recs.size();
            recs[r - 1].deleted = false;
            setDeleted(r, false);
        } else {
            table_->pack();
            std::vector<Rec> kept;
            for (const Rec& r : recs)
                if (!r.deleted) kept.push_back(r);
            recs = kept;
            // A pack renumbers the records behind a removed one, so the old pairs are useless.
            // Adding again in record order also gives each code in CODEU to the lowest record
            // number that has it.
            model.clear();
            for (std::uint32_t r = 1; r <= recs.size(); ++r)
                modelAdd(r);
        }
        for (const auto& t : tags) {
            const Set& s = model[t];
            std::vector<std::pair<std::string, std::uint32_t>> want(s.begin(), s.end());
            if (t == "DAYD") std::reverse(want.begin(), want.end());
            const auto got = walk(t);
            if (got != want) {
                std::size_t i = 0;
                // Finds the first place where the lists differ, as printing both in full would
                // hide it. The bounds are tested before the elements, since one list may just be
                // shorter.
                while (i < got.size() && i < want.size() && got[i] == want[i])
                    ++i;
                FAIL() << "tag " << t << " after step " << step << " op " << op << ": "
                       << got.size() << " entries, " << want.size() << " expected, first "
                       << "difference at " << i << ": record "
                       << (i < got.size() ? got[i].second : 0) << " instead of "
                       << (i < want.size() ? want[i].second : 0) << " keys "
                       << (i < got.size() ? cdxDecodeDouble(got[i].first.data()) : 0) << " "
                       << (i < want.size() ? cdxDecodeDouble(want[i].first.data()) : 0);
            }
            // An empty tag has no first or last entry to compare, and want.front() would be
            // undefined.
            if (s.empty()) continue;
            CdxOrder order(*index_, index_->requireTag(t));
            EXPECT_EQ(order.first(), want.front().second);
            EXPECT_EQ(order.last(), want.back().second);
            if (t == "NAME") {
                const std::string probe = randomName();
                // The probe is not padded, so it sorts just before the stored keys that start with
                // it. The entry found here is thus the first match if there is one, and otherwise
                // the place where a near seek has to stop.
                const auto it = s.lower_bound({probe, 0});
                const auto r = order.seek(Value::character(probe), false);
                const bool found = it != s.end() && it->first.compare(0, probe.size(), probe) == 0;
                EXPECT_EQ(r.found, found) << probe;
                EXPECT_EQ(r.recno, it == s.end() ? 0u : it->second) << probe;
            }
        }
        if (step % 100 == 0) {
            for (const auto& t : tags)
                EXPECT_NO_THROW(index_->requireTag(t).tree().verify());
            // The free list is read inside a read scope. Pages may be used again later, so having
            // seen one free at some checkpoint is enough.
            CdxFile::ReadScope scope(index_->file());
            sawFreePages = sawFreePages || !index_->file().freeList().empty();
        }
    }
    // Shows that the run did give pages back; without that, it would say nothing about how the
    // index handles freed pages.
    EXPECT_TRUE(sawFreePages);
    EXPECT_EQ(index_->check(), std::vector<std::string>{});
    reopen(Access::Exclusive);
    ASSERT_TRUE(index_);
    EXPECT_EQ(index_->check(), std::vector<std::string>{});
}

// Follows tags through their life: creation, use, reopening with the table, deletion, refused
// duplicates and invalid definitions, and at last an index file that has gone missing.
TEST_F(CdxIndexTest, TagsAreCreatedDeletedAndOpenedWithTheTable) {
    makeTable("name C(12), qty N(6,0)");
    // Byte 28 of the table header holds flags, of which 0x01 marks a structural index. It is set
    // before the first tag is created.
    EXPECT_NE(std::uint8_t(slurp(tablePath_)[28]) & 0x01, 0);
    index_->createTag({"NAME", "UPPER(name)", "", false, false, false});
    index_->createTag({"BIG", "qty", "qty >= 10", false, false, false});
    add({{"NAME", Value::character("ab")}, {"QTY", Value::numeric(12)}});
    add({{"NAME", Value::character("Aa")}, {"QTY", Value::numeric(5)}});
    // UPPER turns the names into "AB" and "AA", so record 2 comes first, although "Aa" and "ab"
    // differ in case.
    EXPECT_EQ(recnos(walk("NAME")), (std::vector<std::uint32_t>{2, 1}));
    EXPECT_EQ(recnos(walk("BIG")), (std::vector<std::uint32_t>{1}));
    change(2, {{"QTY", Value::numeric(50)}});
    EXPECT_EQ(recnos(walk("BIG")), (std::vector<std::uint32_t>{1, 2}));

    reopen(Access::Exclusive);
    ASSERT_TRUE(index_);
    ASSERT_EQ(index_->tags().size(), 2u);
    // Tags are found whatever the letter case of the name: "big" gives BIG.
    EXPECT_EQ(index_->requireTag("big").header().forExpression, "qty >= 10");
    index_->deleteTag("BIG");
    // tag() answers a missing name with a null pointer, requireTag() with an Error.
    EXPECT_EQ(index_->tag("BIG"), nullptr);
    EXPECT_THROW(index_->requireTag("BIG"), Error);
    index_->createTag({"QTYC", "qty", "", false, true, false});
    EXPECT_TRUE(index_->requireTag("QTYC").candidate());
    // A second record of a candidate key is refused before anything is written.
    try {
        add({{"NAME", Value::character("x")}, {"QTY", Value::numeric(12)}});
        ADD_FAILURE() << "candidate key taken twice";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::kUniqueViolated);
    }
    EXPECT_EQ(table_->recordCount(true), 2u);
    EXPECT_THROW(change(2, {{"QTY", Value::numeric(12)}}), Error);
    // Record 2 is read back from the table to show that the refused change left its old value of
    // 50 there.
    std::string rec;
    table_->readRecord(2, rec);
    Value qty;
    table_->getValue(rec, *table_->structure().find("QTY"), qty);
    EXPECT_EQ(qty.asDouble(), 50);
    // The candidate key stays at 50 here. The record's own entry must not count as a duplicate of
    // itself.
    change(2, {{"NAME", Value::character("keeps its key")}});
    change(2, {{"QTY", Value::numeric(13)}});
    EXPECT_EQ(index_->check(), std::vector<std::string>{});
    EXPECT_THROW(index_->createTag({"9BAD", "qty", "", false, false, false}), Error);
    EXPECT_THROW(index_->createTag({"BAD", "qty +", "", false, false, false}), Error);

    reopen(Access::Shared);
    // Creating a tag is refused while the table is open for shared use.
    EXPECT_THROW(index_->createTag({"X", "qty", "", false, false, false}), Error);
    std::filesystem::remove(CdxIndex::structuralPath(fs_, tablePath_));
    try {
        reopen(Access::Shared);
        ADD_FAILURE() << "missing structural index not reported";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::kStructuralIndexMissing);
    }
}

// Creating a tag and reindexing fill leaves to about four fifths, so that the next inserts
// land in leaves with room instead of splitting them.
TEST_F(CdxIndexTest, BuiltLeavesLeaveRoomForInserts) {
    makeTable("code C(8)");
    // The remainder is taken before the addition. 99991 is prime, so different i below it give
    // different codes: 0 gives 10000000, 1 gives 10007919 and 13 gives 10002956. Neighbouring i
    // thus land far apart, and the codes keep eight digits.
    auto code = [](int i) {
        return Value::character(std::to_string(10'000'000 + i * 7919 % 99991));
    };
    for (int i = 0; i < 3000; ++i)
        add({{"CODE", code(i)}});
    // The tag is made after the records, so that its leaves are built in one go and not filled by
    // single inserts.
    index_->createTag({"CODE", "code", "", false, false, false});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "after reindex" : "after creating the tag");
        CdxTree& tree = index_->requireTag("CODE").tree();
        std::size_t leaves = 0;
        {
            CdxFile::ReadScope scope(index_->file());
            CdxTree::Position p;
            for (bool more = tree.first(p); more; more = tree.next(p)) {
                const CdxNode& leaf = *p.leaf;
                // Moves to the last entry of the leaf, so that the next() in the loop header goes
                // on to the following leaf and the body runs once for each leaf.
                p.index = leaf.size() - 1;
                ++leaves;
                if (leaf.right == kCdxNone) break;  // the last leaf takes what is left
                const std::size_t used = cdxNodeUsedBytes(leaf, ' ');
                EXPECT_LE(used, kCdxLeafRoom * 4 / 5);
                EXPECT_GT(used, kCdxLeafRoom * 7 / 10);
            }
        }
        EXPECT_GT(leaves, 20u);
        const std::uint64_t pages = index_->file().pageCount();
        // The second round adds the same 40 codes again, which is allowed because the tag is
        // neither unique nor candidate.
        for (int i = 0; i < 40; ++i)  // keys spread over every leaf
            add({{"CODE", code(3000 + i * 75)}});
        EXPECT_EQ(index_->file().pageCount(), pages) << "a leaf was split";
        EXPECT_EQ(index_->check(), std::vector<std::string>{});
        EXPECT_EQ(walk("CODE").size(), table_->recordCount(true));
        // Rebuilds the tag so that the second round measures leaves made by reindex; the rebuild
        // after that round is not looked at.
        index_->reindex();
    }
}

// Two handles of one table in one process exclude each other like two processes: each
// sees the other's index changes through the change counter.
TEST_F(CdxIndexTest, SecondHandleSeesChangesThroughTheCounter) {
    makeTable("name C(8)");
    index_->createTag({"NAME", "name", "", false, false, false});
    for (int i = 0; i < 300; ++i)
        add({{"NAME", Value::character("K" + std::to_string(i))}});
    reopen(Access::Shared);
    auto other = Table::open(fs_, tablePath_, Access::Shared, std::chrono::milliseconds(2000));
    auto otherIndex = CdxIndex::openStructural(fs_, *other, *functions_);
    CdxOrder mine(*index_, index_->requireTag("NAME"));
    CdxOrder theirs(*otherIndex, otherIndex->requireTag("NAME"));
    // Both handles read the tree before either changes it, so what they know is out of date
    // afterwards.
    EXPECT_TRUE(mine.seek(Value::character("K150"), true).found);
    EXPECT_FALSE(theirs.seek(Value::character("A"), true).found);
    const std::uint32_t before = index_->file().changeCounter();
    add({{"NAME", Value::character("A")}});
    std::string rec = other->blankRecord();
    other->setValue(rec, *other->structure().find("NAME"), Value::character("K150X"));
    other->append(rec);
    // One append went through each handle, and each raises the shared counter by one.
    EXPECT_EQ(index_->file().changeCounter(), before + 2);
    EXPECT_TRUE(theirs.seek(Value::character("A"), true).found);
    // "A" became record 301 and "K150X" record 302. The latter sorts directly behind "K150" and
    // before "K151", so this cursor has to see the entry that the other handle wrote.
    EXPECT_EQ(mine.next(mine.seek(Value::character("K150"), true).recno), 302u);
    EXPECT_EQ(index_->check(), std::vector<std::string>{});
}

// A move inside a cached leaf trusts the counter for a moment after it was compared; once that
// moment is over, the next move looks again and sees another handle's change.
TEST_F(CdxIndexTest, MovesInACachedLeafLookAgainAfterTheTrustedMoment) {
    makeTable("name C(8)");
    index_->createTag({"NAME", "name", "", false, false, false});
    // Only even numbers are used, K10 to K28, which leaves room for K11 right behind the first
    // key.
    for (int i = 0; i < 20; i += 2)
        add({{"NAME", Value::character("K" + std::to_string(10 + i))}});
    reopen(Access::Shared);
    auto other = Table::open(fs_, tablePath_, Access::Shared, std::chrono::milliseconds(2000));
    auto otherIndex = CdxIndex::openStructural(fs_, *other, *functions_);
    CdxOrder mine(*index_, index_->requireTag("NAME"));
    const std::uint32_t k10 = mine.seek(Value::character("K10"), true).recno;
    ASSERT_EQ(k10, 1u);
    // The seek has just compared the counter. Without this the test would not start inside the
    // trusted moment.
    ASSERT_TRUE(index_->file().recentlyChecked());
    std::string rec = other->blankRecord();
    other->setValue(rec, *other->structure().find("NAME"), Value::character("K11"));
    const std::uint32_t k11 = other->append(rec);
    std::this_thread::sleep_for(CdxFile::kTrust + std::chrono::milliseconds(20));
    EXPECT_FALSE(index_->file().recentlyChecked());
    // From the old leaf the answer would be K12 in record 2; K11 appears only if the counter is
    // compared again. The next line shows that this move began a new trusted moment.
    EXPECT_EQ(mine.next(k10), k11);
    EXPECT_TRUE(index_->file().recentlyChecked());
}

// Builds a sound tag, overwrites a few bytes of one node in the index file and expects the damage
// to be reported as an Error, not as wrong results or an endless walk.
class CdxDamageTest : public CdxFixture {
  protected:
    // The numbers are byte offsets in the index file, so a test can add the position of a field
    // inside the node and patch it directly.
    struct Layout {
        std::uint32_t root;
        std::vector<std::uint32_t> leaves;  // children of the root, in order
    };
    // A two-level tag NAME over 300 records; returns its root and leaves.
    Layout build() {
        makeTable("name C(30)");
        index_->createTag({"NAME", "name", "", false, false, false});
        for (int i = 0; i < 300; ++i)
            add({{"NAME", Value::character("KEY" + std::to_string(1000 + i))}});
        CdxFile::ReadScope scope(index_->file());
        CdxTree& tree = index_->requireTag("NAME").tree();
        Layout l;
        l.root = index_->file().readRoot(tree.headerOffset());
        auto root = index_->file().node(l.root, 30, ' ');
        EXPECT_FALSE(root->leaf());
        l.leaves = root->children;
        return l;
    }
    // Overwrites bytes in place without changing the file's length. index_ is still open and may
    // hold the old nodes, so the damage counts only after the reopening in expectReported.
    void patch(std::uint64_t at, const std::string& bytes) {
        const std::string p = CdxIndex::structuralPath(fs_, tablePath_);
        std::string all = slurp(p);
        all.replace(at, bytes.size(), bytes);
        spit(p, all);
    }
    static std::string le16(std::uint16_t v) {
        std::string s(2, '\0');
        bytes::putLe16(s.data(), v);
        return s;
    }
    static std::string le32(std::uint32_t v) {
        std::string s(4, '\0');
        bytes::putLe32(s.data(), v);
        return s;
    }
    // Child pointers in inner nodes are stored with the high byte first, unlike the counts and
    // sibling pointers, which use the little-endian helpers above.
    static std::string be32(std::uint32_t v) {
        std::string s(4, '\0');
        bytes::putBe32(s.data(), v);
        return s;
    }
    // Reopens; every navigation and the check must end with Error 114, the check naming NAME.
    void expectReported(const char* what) {
        reopen(Access::Exclusive);
        ASSERT_TRUE(index_);
        int errors = 0;
        // Counts the walks that end in an Error and requires its number to be kIndexCorrupt. A
        // walk that ends normally is not a failure by itself.
        auto tryIt = [&](auto f) {
            try {
                f();
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), err::kIndexCorrupt) << what << ": " << e.what();
                ++errors;
            }
        };
        tryIt([&] { walk("NAME"); });
        tryIt([&] {
            CdxOrder o(*index_, index_->requireTag("NAME"));
            // The loop has no body, since stepping back is all it does. It ends at 0 or with an
            // Error, so a ring in the chain has to be noticed for it to end at all.
            for (std::uint32_t r = o.last(); r != 0; r = o.previous(r)) {
            }
        });
        // One failing direction is enough, as a walk may never touch the damaged field. check()
        // below has to find the damage in each case.
        EXPECT_GE(errors, 1) << what;
        const auto problems = index_->check();
        ASSERT_FALSE(problems.empty()) << what;
        EXPECT_NE(problems[0].find("NAME"), std::string::npos) << problems[0];
    }
};

TEST_F(CdxDamageTest, NodePointerPastTheEnd) {
    const Layout l = build();
    // The node header takes 12 bytes; the first entry follows with a 30-byte key, a 4-byte record
    // number and then the child pointer, which is therefore at offset 46.
    patch(l.root + 12 + 30 + 4, be32(0x7FFF0000));
    expectReported("child pointer past the end");
}

TEST_F(CdxDamageTest, KeyCountLargerThanTheNode) {
    const Layout l = build();
    // The count is the 16-bit number at offset 2 of the leaf. 900 is more than the 300 records of
    // the whole table.
    patch(l.leaves[1] + 2, le16(900));
    expectReported("key count");
}

TEST_F(CdxDamageTest, LoopInTheSiblingChain) {
    const Layout l = build();
    ASSERT_GE(l.leaves.size(), 3u);
    // Offset 8 holds the right sibling and offset 4 the left one. Forwards the chain now runs 0,
    // 1, 2, 0 and so on; backwards it swings between leaves 2 and 1. Each pointer still leads to a
    // real leaf, so only the order of the leaves gives the damage away.
    patch(l.leaves[2] + 8, le32(l.leaves[0]));
    patch(l.leaves[1] + 4, le32(l.leaves[2]));
    expectReported("sibling loop");
}

}  // namespace
}  // namespace xbase
