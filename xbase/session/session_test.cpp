/*
 * Runs sessions against real table files in a temporary folder and checks navigation, name
 * resolution, locking, shared views and the database container. The fixture builds a numbered
 * table in a session of its own that ends before the test opens the file, so no lock or cached
 * record carries over. Two Session objects on one path play two users, two aliases in one Session
 * play two views of the same user. Where the result on disk matters, the writing session is closed
 * in an inner block and a new one reads the file.
 */
#include "xbase/session/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <thread>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/file/lock_offsets.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/database.h"
#include "xbase/session/test_support.h"
#include "xbase/table/field_list.h"

namespace xbase {
namespace {

using namespace std::chrono_literals;

// Builds small tables whose record number, n and name agree, so that an expected list of record
// numbers can be read off a filter directly. Record 3, for example, holds n = 3 and name "r3".
class SessionTest : public testing::TempDir {
  protected:
    // A table n = 1..count, name = "r<n>", with the given records deleted.
    std::string numbers(const std::string& name, int count,
                        std::vector<std::uint32_t> deleted = {}) {
        PosixFileSystem fs;
        CreateOptions o;
        o.layout = Layout::Memo;
        Table::create(fs, path(name), parseFieldList("n N(4,0), name C(6), memo M"), o);
        Session s;
        WorkArea& a = s.use(path(name));
        for (int i = 1; i <= count; ++i)
            a.append({{"n", Value::numeric(i)},
                      {"name", Value::character(std::string(1, 'r') + std::to_string(i))}});
        // Records are only marked as deleted here and keep their numbers; RECCOUNT still includes
        // them.
        for (std::uint32_t r : deleted) {
            a.goTo(r);
            a.deleteRecord();
        }
        return path(name);
    }
    static std::vector<std::uint32_t> walk(WorkArea& a) {
        std::vector<std::uint32_t> seen;
        // Collects what navigation shows, in its order. With no visible record goTop is already at
        // EOF and the list stays empty.
        for (a.goTop(); !a.eof(); a.skip())
            seen.push_back(a.recno());
        return seen;
    }
    static std::vector<std::uint32_t> walkBack(WorkArea& a) {
        std::vector<std::uint32_t> seen;
        // Relies on skip(-1) at the first visible record setting BOF while the pointer stays
        // there; the loop ends on the flag, so that record is not listed twice.
        for (a.goBottom(); !a.bof(); a.skip(-1))
            seen.push_back(a.recno());
        return seen;
    }
    static int errorOf(const std::function<void()>& f) { return testing::errorOf(f); }
};

TEST_F(SessionTest, NavigationHonoursDeletedAndFilter) {
    const std::string p = numbers("nav.dbf", 6, {2, 5});
    Session s;
    WorkArea& a = s.use(p);
    struct Row {
        bool hidden;
        const char* filter;
        std::vector<std::uint32_t> forward;
    };
    // Records 2 and 5 are deleted. The fourth row shows them, so "n > 3 .AND. n < 6" yields 5 as
    // well as 4; in the third row the same deleted 5 is missing from {4, 6}.
    const Row rows[] = {
        {true, "", {1, 3, 4, 6}},   {false, "", {1, 2, 3, 4, 5, 6}},
        {true, "n > 3", {4, 6}},    {false, "n > 3 .AND. n < 6", {4, 5}},
        {true, "name = 'r1'", {1}}, {true, "n > 99", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.filter);
        s.settings().deletedHidden = r.hidden;
        a.setFilter(std::string(r.filter));
        EXPECT_EQ(walk(a), r.forward);
        // Walking backwards must give the same records in reverse, which catches a filter or
        // deletion test made in one direction only.
        std::vector<std::uint32_t> back(r.forward.rbegin(), r.forward.rend());
        EXPECT_EQ(walkBack(a), back);
    }
    // The last row's filter, which matches nothing, is still set: both end flags are on and the
    // pointer stands at 7, one past the 6 records.
    a.goTop();
    EXPECT_TRUE(a.eof());
    EXPECT_TRUE(a.bof());
    EXPECT_EQ(a.recno(), 7u);
}

// The hook through which an index gives its order: navigation follows it, still hiding
// deleted and filtered records.
TEST_F(SessionTest, NavigationFollowsAPluggedOrder) {
    // Lists records in a fixed sequence. The answer 0 means that there is no further record, which
    // works because record numbers start at 1.
    struct ListOrder : RecordOrder {
        std::vector<std::uint32_t> order{5, 3, 1, 4, 2};
        std::uint32_t at(std::ptrdiff_t i) const {
            // Index −1 comes from asking for the record before the first, index 5 from asking for
            // the one after the last; both turn into 0.
            return i < 0 || i >= std::ptrdiff_t(order.size()) ? 0 : order[std::size_t(i)];
        }
        std::ptrdiff_t find(std::uint32_t r) const {
            return std::find(order.begin(), order.end(), r) - order.begin();
        }
        std::uint32_t first() override { return at(0); }
        std::uint32_t last() override { return at(std::ptrdiff_t(order.size()) - 1); }
        std::uint32_t next(std::uint32_t r) override { return at(find(r) + 1); }
        std::uint32_t previous(std::uint32_t r) override { return at(find(r) - 1); }
    } order;
    const std::string p = numbers("ord.dbf", 5, {4});
    Session s;
    WorkArea& a = s.use(p);
    a.setOrder(&order);
    // The order names the deleted record 4 between 1 and 2, and navigation steps over it in both
    // directions.
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{5, 3, 1, 2}));
    EXPECT_EQ(walkBack(a), (std::vector<std::uint32_t>{2, 1, 3, 5}));
    a.setFilter(std::string("n < 5"));
    // The filter also drops record 5, with which the order begins, so goTop has to move on to 3.
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{3, 1, 2}));
    a.setOrder(nullptr);
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(SessionTest, FiltersCompareTextsByTheSessionsExactSetting) {
    const std::string p = numbers("exact.dbf", 12);
    Session s;
    WorkArea& a = s.use(p);
    // Twelve records are needed so that 'r1' is also the beginning of r10, r11 and r12.
    a.setFilter(std::string("name = 'r1'"));
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{1, 10, 11, 12}));  // exact off: prefix
    // The filter is not set again: the comparison setting is read when a record is tested, not
    // when the filter text is given.
    s.settings().eval.exact = true;
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{1}));
}

TEST_F(SessionTest, EndsOfFileBehaveAsTheFamilyDoes) {
    const std::string p = numbers("ends.dbf", 3, {1});
    Session s;
    WorkArea& a = s.use(p);
    a.goTop();
    EXPECT_EQ(a.recno(), 2u);
    a.skip(-1);  // before the first visible record: BOF, pointer stays on it
    EXPECT_TRUE(a.bof());
    // The first step past the beginning only sets the flag; the error comes with a further step
    // from there, and the same holds at the end of the file below.
    EXPECT_EQ(a.recno(), 2u);
    EXPECT_EQ(errorOf([&] { a.skip(-1); }), err::kBeginningOfFile);
    // From record 2 only record 3 follows, so five steps end at EOF with the pointer at 4, one
    // past the last record.
    a.skip(5);
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(a.recno(), 4u);
    EXPECT_EQ(a.value("name").text(), "      ");  // fields read blank at EOF
    EXPECT_EQ(errorOf([&] { a.skip(); }), err::kEndOfFile);
    EXPECT_EQ(errorOf([&] { a.replace("n", Value::numeric(1)); }), err::kEndOfFile);
    // Stepping back from EOF lands on the last visible record, and the two refused calls before it
    // have not moved the pointer.
    a.skip(-1);
    EXPECT_EQ(a.recno(), 3u);
    a.goTo(1);  // goTo reaches hidden records
    EXPECT_TRUE(a.deleted());
    // 4 is where the pointer stands at EOF, yet it is no record that goTo accepts; 0 is refused
    // too.
    EXPECT_EQ(errorOf([&] { a.goTo(4); }), err::kRecordOutOfRange);
    EXPECT_EQ(errorOf([&] { a.goTo(0); }), err::kRecordOutOfRange);
}

// Work-area and tag numbers from expressions: areas 0 (current) to 32767, anything else
// (a NaN from a damaged B field, 1e10) is Error 17, never an unchecked conversion.
TEST_F(SessionTest, AreaAndTagNumbersOutsideTheirRangeAreRefused) {
    const std::string p = numbers("area.dbf", 3);
    Session s;
    // The table takes area 1, the lowest free one, and stands on record 2, which is why RECNO of
    // 1, 0 and 1.9 all give 2. Area 32767 is a valid number without a table and gives 0.
    s.use(p, "first").goTo(2);
    s.setVariable("nan", Value::numeric(std::numeric_limits<double>::quiet_NaN()));
    const struct {
        const char* text;
        int error;  // 0: evaluates to result
        double result;
    } cases[] = {
        {"RECNO(1)", 0, 2},
        {"RECNO(0)", 0, 2},
        {"RECNO(1.9)", 0, 2},
        {"RECNO(32767)", 0, 0},
        {"RECCOUNT(5)", 0, 0},
        {"RECNO(32768)", 17, 0},
        {"RECNO(-1)", 17, 0},
        {"RECNO(1e10)", 17, 0},
        {"EOF(-1e300)", 17, 0},
        {"RECNO(nan)", 17, 0},
        {"SEEK(1, 1, 1e10)", 1683, 0},
        {"SEEK(1, 1, nan)", 1683, 0},
        {"SEEK(1, 1, -5)", 1683, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int error = 0;
        double result = 0;
        // Value and error number are both needed, so the exception is caught here; an error left
        // at 0 says that the expression was evaluated.
        try {
            result = Expression::parse(c.text).evaluate(s).asDouble();
        } catch (const Error& e) {
            error = e.number();
        }
        EXPECT_EQ(error, c.error);
        if (c.error == 0) {
            EXPECT_EQ(result, c.result);
        }
    }
}

TEST_F(SessionTest, TwoAliasesOfOneTableAndQualifiedNames) {
    const std::string p = numbers("two.dbf", 3);
    Session s;
    WorkArea& a = s.use(p, "first");
    WorkArea& b = s.use(p, "second");
    // Aliases are compared without regard to case, so "FIRST" collides with "first".
    EXPECT_EQ(errorOf([&] { s.use(p, "FIRST"); }), err::kAliasInUse);
    a.goTo(2);
    b.goTo(3);
    a.replace("n", Value::numeric(20));
    // b left record 2 unread so far; moving there reads what a has just written.
    b.goTo(2);
    EXPECT_EQ(b.value("n").asDouble(), 20);
    s.select("second");
    b.goTo(3);
    // The qualified n comes from record 2 of first, 20, and the plain n from record 3 of the
    // current area: 20 + 3 = 23. The RECNO expression below gives 2 * 10 + 3, also 23.
    EXPECT_EQ(Expression::parse("first.n + n").evaluate(s).asDouble(), 23);
    EXPECT_EQ(Expression::parse("first->name").evaluate(s).text(), "r2    ");
    EXPECT_EQ(Expression::parse("RECNO('first') * 10 + RECNO()").evaluate(s).asDouble(), 23);
    EXPECT_EQ(Expression::parse("RECCOUNT()").evaluate(s).asDouble(), 3);
    s.setVariable("n", Value::numeric(99));
    EXPECT_EQ(Expression::parse("m.n").evaluate(s).asDouble(), 99);
    EXPECT_EQ(Expression::parse("n").evaluate(s).asDouble(), 3);  // the field wins
    EXPECT_EQ(errorOf([&] { Expression::parse("nosuch.n").evaluate(s); }), err::kAliasNotFound);
    EXPECT_EQ(errorOf([&] { Expression::parse("nosuchname").evaluate(s); }),
              err::kVariableNotFound);
    // A filter is evaluated in its own area, whichever area is current.
    a.setFilter(std::string("n > 2"));
    // n is now 1, 20 and 3, so records 2 and 3 pass although the area second is current during the
    // walk.
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{2, 3}));
    s.close("first");
    EXPECT_EQ(errorOf([&] { Expression::parse("first.n").evaluate(s); }), err::kAliasNotFound);
}

TEST_F(SessionTest, ReplaceInSharedUseLocksTheRecordForTheChange) {
    const std::string p = numbers("lock.dbf", 2);
    Session mine, other;
    WorkArea& a = mine.use(p);
    mine.settings().retry = 200ms;  // a change after opening counts too
    WorkArea& b = other.use(p);
    b.goTo(1);
    ASSERT_TRUE(b.lockRecord());
    a.goTo(1);
    // Record 1 is locked by the other session, so the change fails once the 200 ms are over.
    EXPECT_EQ(errorOf([&] { a.replace("n", Value::numeric(5)); }), err::kRecordInUse);
    a.goTo(2);
    a.replace("n", Value::numeric(6));          // other records are free
    EXPECT_FALSE(a.table().isRecordLocked(2));  // the automatic lock is gone again
    b.replace("name", Value::character(std::string_view("frei")));
    // One record lock held elsewhere is enough to refuse the whole file, with the file's error
    // number and not the record's.
    EXPECT_EQ(errorOf([&] { a.requireFileLock(); }), err::kFileInUseByOther);
    EXPECT_EQ(errorOf([&] { a.requireRecordLock(1); }), err::kRecordInUse);
    b.unlockAll();
    a.goTo(1);
    a.replace("n", Value::numeric(5));
    EXPECT_EQ(a.value("name").text(), "frei  ");  // re-read under the lock, not overwritten
}

// The retry time belongs to the session and is read at every attempt by the table, its memo
// file and its index: a session that opened the table without retrying and then allows 3 s
// waits for each lock that another handle holds for 300 ms, and fails at once before.
TEST_F(SessionTest, RetryTimeSetAfterOpeningHoldsForEveryLockOfTheTable) {
    const std::string p = numbers("wait.dbf", 2);
    {
        Session s;
        // The tag on n makes a change of n or an append need the index lock. The inner block ends
        // the exclusive use before the cases open the table shared.
        s.use(p, "", Access::Exclusive).indexes().createTag({"N", "n", "", false, false, false});
    }
    // Each case pairs the byte of one lock, in the file that carries it, with a change that needs
    // it. The memo and record cases leave n alone, so the tag's key does not change and the lock
    // under test is the one they meet.
    struct Case {
        const char* name;
        const char* extension;
        std::int64_t byte;
        int error;
        std::function<void(WorkArea&)> change;
    } cases[] = {
        {"index update", "cdx", lockpos::kIndexUpdate, err::kFileInUseByOther,
         [](WorkArea& a) { a.replace("n", Value::numeric(7)); }},
        {"index update of an append", "cdx", lockpos::kIndexUpdate, err::kFileInUseByOther,
         [](WorkArea& a) {
             a.append({{"n", Value::numeric(8)}});
         }},
        {"memo allocation", "fpt", lockpos::kMemoAllocation, err::kFileInUseByOther,
         [](WorkArea& a) { a.replace("memo", Value::character("neu")); }},
        {"header", "dbf", lockpos::kTableHeader, err::kRecordInUse,
         [](WorkArea& a) {
             a.append({{"n", Value::numeric(9)}});
         }},
        {"record", "dbf", lockpos::record(1), err::kRecordInUse,
         [](WorkArea& a) { a.replace("name", Value::character("neu")); }},
    };
    for (const Case& c : cases) {
        // A new session per case starts again without retrying and without anything remembered
        // from the case before.
        Session s;
        s.settings().retry = 0ms;
        WorkArea& a = s.use(p);
        a.goTo(1);
        PosixFileSystem fs;
        // The last three characters of the path are replaced, so "wait.dbf" becomes "wait.cdx" or
        // "wait.fpt". The lock is taken through a separate handle, so the session meets it as a
        // foreign one.
        auto holder = fs.open(p.substr(0, p.size() - 3) + c.extension, OpenMode::ReadWrite);
        ASSERT_TRUE(holder->tryLock(c.byte, 1, LockKind::Exclusive)) << c.name;
        const std::string before = slurp(p);
        // With a retry time of 0 the change fails at its first attempt, while the holder still has
        // the byte.
        EXPECT_EQ(errorOf([&] { c.change(a); }), c.error) << c.name;
        EXPECT_EQ(slurp(p), before) << c.name << ": a refused change writes nothing";
        s.settings().retry = 3000ms;
        const auto start = std::chrono::steady_clock::now();
        std::thread release([&] {
            std::this_thread::sleep_for(300ms);
            holder->unlock(c.byte, 1);
        });
        // The same change is repeated in the same work area, so the refused attempt must have left
        // it usable. 0 means that no error was thrown.
        EXPECT_EQ(errorOf([&] { c.change(a); }), 0) << c.name;
        const auto waited = std::chrono::steady_clock::now() - start;
        // Joined before the checks, since destroying a running std::thread would end the program.
        release.join();
        // The lower limit leaves 10 ms for timer differences. The upper one lies well under the
        // 3000 ms allowed, which shows that the change went on soon after the release and did not
        // use up its whole time.
        EXPECT_GE(waited, 290ms) << c.name;
        EXPECT_LT(waited, 2000ms) << c.name;
    }
}

TEST_F(SessionTest, MultipleLocksSettingDecidesWhetherOldLocksStay) {
    const std::string p = numbers("multi.dbf", 3);
    Session s;
    WorkArea& a = s.use(p);
    ASSERT_TRUE(a.lockRecord(1));
    ASSERT_TRUE(a.lockRecord(2));
    // Both locks stay because a new session allows several at once.
    EXPECT_EQ(a.table().lockedRecords(), (std::vector<std::uint32_t>{1, 2}));
    s.settings().multiLocks = false;
    // With the setting off, taking record 3 gives up 1 and 2 first; the setting acts at this call,
    // not at the moment it is changed.
    ASSERT_TRUE(a.lockRecord(3));
    EXPECT_EQ(a.table().lockedRecords(), (std::vector<std::uint32_t>{3}));
}

TEST_F(SessionTest, ScatterAndGatherRoundTrip) {
    const std::string p = numbers("sg.dbf", 2);
    Session s;
    WorkArea& a = s.use(p);
    a.goTo(1);
    a.replace("memo", Value::character(std::string_view("long text")));
    std::vector<Value> values = a.scatter();
    // The values follow the field order n, name, memo, so index 2 is the memo text; with false the
    // memo is left out and two remain.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[2].text(), "long text");
    a.goTo(2);
    // Record 2 receives the contents of record 1, its memo text included.
    a.gather(values);
    EXPECT_EQ(a.value("n").asDouble(), 1);
    EXPECT_EQ(a.value("memo").text(), "long text");
    EXPECT_EQ(a.scatter(false).size(), 2u);
    a.goTo(1);
    a.scatterToVariables(false);
    // The variables take the field names, and the character value keeps its padding to six places.
    // Without memos no variable memo is created.
    EXPECT_EQ(s.variable("name")->text(), "r1    ");
    EXPECT_EQ(s.variable("memo"), nullptr);
    s.setVariable("n", Value::numeric(42));
    a.goTo(2);
    // Record 2 is changed first, so that the gather has something to overwrite: name returns to
    // the scattered "r1" and n takes the 42 set by hand.
    a.replace("name", Value::character(std::string_view("zwei")));
    a.gatherFromVariables(false);
    EXPECT_EQ(a.value("n").asDouble(), 42);
    EXPECT_EQ(a.value("name").text(), "r1    ");
    // Variable and field n both hold 42 here, hence 84.
    EXPECT_EQ(Expression::parse("m.n + n").evaluate(s).asDouble(), 84);
    EXPECT_EQ(errorOf([&] { a.gather({Value::numeric(1)}); }), err::kTypeMismatch);
}

TEST_F(SessionTest, ExclusiveTableOpensTwiceInOneSession) {
    const std::string p = numbers("ex.dbf", 4, {2});
    Session s;
    WorkArea& a = s.use(p, "va", Access::Exclusive);
    WorkArea& b = s.use(p, "vb");
    // Shared access was asked for, but the view joins the exclusive hold of the first one.
    EXPECT_EQ(b.table().access(), Access::Exclusive);
    b.goTo(3);
    b.deleteRecord();
    b.append({{"n", Value::numeric(5)}});  // each view sees what the other appends
    a.goBottom();
    EXPECT_EQ(a.recno(), 5u);
    a.append({{"n", Value::numeric(6)}});
    EXPECT_EQ(b.recCount(), 6u);
    b.goTo(6);
    b.deleteRecord();
    // Packing renumbers the records, which would leave the other view on wrong ones.
    EXPECT_EQ(errorOf([&] { a.pack(); }), err::kFileInUse);  // not while another view is open
    s.close("vb");
    a.pack();
    // Of 6 records 2, 3 and 6 are marked as deleted, so 1, 4 and 5 remain.
    EXPECT_EQ(a.recCount(), 3u);
    Session other;
    EXPECT_EQ(errorOf([&] { other.use(p); }), err::kAccessDenied);
    // The second view keeps the table exclusive when the first one closes.
    s.use(p, "vc");
    // va made the original claim; on its closing vc has to take it over, otherwise the other
    // session would get in.
    s.close("va");
    EXPECT_EQ(errorOf([&] { other.use(p); }), err::kAccessDenied);
    s.closeAll();
    EXPECT_EQ(errorOf([&] { other.use(p); }), 0);
}

// The autoincrement value handed out by an append is the work area's too: it reads back at
// once, and a following replace keeps it on disk.
TEST_F(SessionTest, AutoincrementValueLost) {
    PosixFileSystem fs;
    const std::string p = path("ai.dbf");
    // The table is created with a plain integer field, and its header is then patched on disk to
    // make id count by itself.
    Table::create(fs, p, parseFieldList("id I, a C(2)"));
    std::string bytes = slurp(p);
    bytes[0] = 0x31;
    // Descriptors start after the 32 bytes of the file header. The next value becomes 100 and the
    // step 1, so the first append gets 100 and the second 101.
    char* d = bytes.data() + 32;  // the descriptor of id
    d[18] = 0x0C;
    bytes::putLe32(d + 19, 100);
    d[23] = 1;
    spit(p, bytes);
    // Both rounds use the same file: the shared one takes 100, the exclusive one finds the counter
    // moved on and takes 101.
    for (const Access access : {Access::Shared, Access::Exclusive}) {
        SCOPED_TRACE(access == Access::Shared ? "shared" : "exclusive");
        const std::int32_t expected = access == Access::Shared ? 100 : 101;
        {
            Session s;
            WorkArea& a = s.use(p, "t", access);
            a.appendBlank();
            EXPECT_EQ(a.value("id").integer(), expected);
            // Replacing another field writes the whole record back, so the handed-out number must
            // already be in the area's own copy or it would be lost.
            a.replace("a", Value::character(std::string_view("x")));
            EXPECT_EQ(a.value("id").integer(), expected);
        }
        // The first session is closed by now, so this value comes from the file and not from a
        // buffer.
        Session s;
        WorkArea& a = s.use(p);
        a.goBottom();
        EXPECT_EQ(a.value("id").integer(), expected);
    }
}

// Two views of one exclusive table: each change starts from the record on disk, so that no
// view writes back a stale copy over the other's change.
TEST_F(SessionTest, LostUpdateBetweenTwoViews) {
    const std::string p = numbers("views.dbf", 1);
    Session s;
    WorkArea& a = s.use(p, "va", Access::Exclusive);
    WorkArea& b = s.use(p, "vb");
    // Both views hold a copy of record 1 before either changes it; the a copy becomes stale with
    // the next change of b.
    a.goTo(1);
    b.goTo(1);
    b.replace("name", Value::character(std::string_view("x")));
    a.replace("n", Value::numeric(7));
    EXPECT_EQ(a.value("name").text(), "x     ");
    // b still holds its copy from before the change of n and sees 7 only after reading the record
    // again.
    b.refresh();
    EXPECT_EQ(b.value("n").asDouble(), 7);
    EXPECT_EQ(b.value("name").text(), "x     ");
}

// Messages are UTF-8; a Windows-1252 name in them is converted when the message is built.
TEST_F(SessionTest, MessagesAreUtf8WithTheirDataPartsConverted) {
    Session s;
    WorkArea& a = s.use(numbers("msg.dbf", 1));
    try {
        // The literal is split before the last letter because e is a hexadecimal digit and would
        // be taken as part of the escape \xDF.
        a.value(
            "gr\xF6\xDF"
            "e");
        ADD_FAILURE() << "unknown field found";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Feld nicht gefunden: größe");
    }
}

TEST_F(SessionTest, DatabaseContainerIsCreatedOpenedAndCurrent) {
    Session s;
    Database& db = s.createDatabase(path("Work.dbc"));
    EXPECT_EQ(db.name(), "WORK");
    EXPECT_EQ(db.table().structure().flags, 0x07);
    EXPECT_EQ(db.table().recordCount(), 5u);
    EXPECT_EQ(s.currentDatabase(), &db);
    s.closeDatabase();
    EXPECT_EQ(s.currentDatabase(), nullptr);
    // The file was created as "Work.dbc"; it is found although the case of the letters differs.
    Database& again = s.openDatabase(path("work.DBC"));
    std::string rec;
    // Record 2 is the second starting entry. OBJECTNAME is 128 characters wide and padded, so only
    // the first 14 are compared.
    ASSERT_TRUE(again.table().readRecord(2, rec));
    Value v;
    again.table().getValue(rec, *again.table().structure().find("OBJECTNAME"), v);
    EXPECT_EQ(v.text().substr(0, 14), "TransactionLog");
    numbers("plain.dbf", 1);
    EXPECT_EQ(errorOf([&] { s.openDatabase(path("plain.dbf")); }), err::kNotATable);
}

// A table of a database container: its header has short names, the container the long ones
// that tag keys and other expressions use. The container's table name may differ from the
// file name (blanks as underscores).
TEST_F(SessionTest, LongFieldNamesOfADatabaseContainerResolveInTagsAndExpressions) {
    PosixFileSystem fs;
    CreateOptions o;
    o.layout = Layout::Vfp;
    const std::string table = path("artikel stamm.dbf");
    // The header names are the long ones cut to ten characters: "artikelnummer" is stored as
    // ARTIKELNUM.
    Table::create(fs, table, parseFieldList("ARTIKELNUM C(6), BEZEICHNUN C(10), MENGE N(4,0)"), o);
    std::string bytes = slurp(table);
    const std::string link = "lager.dbc";
    // The backlink area begins after the 32-byte file header, three descriptors of 32 bytes and
    // one terminator byte: 32 + 96 + 1 = 129. The name replaces as many bytes as it has, so
    // nothing behind it moves.
    bytes.replace(32 + 3 * 32 + 1, link.size(), link);
    spit(table, bytes);
    {
        Session s;
        Database& db = s.createDatabase(path("Lager.dbc"));
        Table& t = db.table();
        const TableStructure& st = t.structure();
        auto add = [&](int id, int parent, const char* type, const char* name) {
            std::string rec = t.blankRecord();
            t.setValue(rec, *st.find("OBJECTID"), Value::integer(id));
            t.setValue(rec, *st.find("PARENTID"), Value::integer(parent));
            t.setValue(rec, *st.find("OBJECTTYPE"), Value::character(std::string_view(type)));
            t.setValue(rec, *st.find("OBJECTNAME"), Value::character(std::string_view(name)));
            t.append(rec);
        };
        // Another table with a field of its own comes first: its names must not be mixed into
        // those of the table looked for. New ids start at 6 because the container already holds
        // five records.
        add(6, 1, "Table", "andere");
        add(7, 6, "Field", "andersfeld");
        add(8, 1, "Table", "artikel_stamm");
        // The three fields share the id 9, as the lookup uses only their parent 8 and their order.
        for (const char* f : {"artikelnummer", "bezeichnung", "menge"})
            add(9, 8, "Field", f);
    }
    {
        Session s;
        WorkArea& a = s.use(table, "stamm", Access::Exclusive);
        EXPECT_EQ(a.structure().fields[0].longName, "artikelnummer");
        // Long and short names are both accepted in a change, here once each for the first
        // two-field append and the other way round for the second.
        a.append({{"artikelnummer", Value::character(std::string_view("B2"))},
                  {"MENGE", Value::numeric(1)}});
        a.append({{"ARTIKELNUM", Value::character(std::string_view("A1"))},
                  {"menge", Value::numeric(2)}});
        a.indexes().createTag({"NR", "artikelnummer", "menge > 0", false, false, false});
        // The area stands on the record appended last, so the joined text begins with "A1" and not
        // "B2".
        EXPECT_EQ(
            Expression::parse("stamm.artikelnummer + bezeichnung").evaluate(s).text().substr(0, 2),
            "A1");
    }
    Session s;
    WorkArea& a = s.use(table, "stamm", Access::ReadOnly);
    a.indexes().setOrder("NR");
    // By key "A1" in record 2 comes before "B2" in record 1, so the walk runs against the record
    // numbers.
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{2, 1}));
    // Without its container the table opens with its short names; the tag is refused.
    s.closeAll();
    std::filesystem::remove(path("Lager.dbc"));
    // Opening still succeeds, but the tag's key names "artikelnummer", which no field answers to
    // now.
    WorkArea& b = s.use(table, "stamm", Access::ReadOnly);
    EXPECT_EQ(errorOf([&] { b.indexes().setOrder("NR"); }), err::kIndexCorrupt);
}

TEST_F(SessionTest, AppendsOfAnotherSessionBecomeVisibleWhenNavigationReachesThem) {
    const std::string p = numbers("grow.dbf", 2);
    Session reader, writer;
    WorkArea& r = reader.use(p);
    WorkArea& w = writer.use(p);
    // The reader stands on the last record it knows of before the writer adds another.
    r.goBottom();
    EXPECT_EQ(r.recno(), 2u);
    w.append({{"n", Value::numeric(3)}});
    // Reaching the end makes the reader look at the file's record count again, so it moves on to
    // record 3 where an old count would have given EOF.
    r.skip();
    EXPECT_FALSE(r.eof());
    EXPECT_EQ(r.value("n").asDouble(), 3);
    EXPECT_EQ(Expression::parse("RECCOUNT()").evaluate(reader).asDouble(), 3);
}

}  // namespace
}  // namespace xbase
