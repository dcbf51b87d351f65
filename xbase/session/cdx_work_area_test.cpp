/*
 * Exercises the index side of a work area through whole sessions on table files: opening with and
 * without the index file, walking and seeking in tag order, rebuilding after pack and zap, and
 * what a second view or session sees. All cases but the database container start from the five
 * records that fruit writes. By name these run 2, 4, 3, 5, 1, and the expected lists follow from
 * that sequence once deleted, filtered or changed records are taken into account.
 */
#include "xbase/session/cdx_work_area.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/session/session.h"
#include "xbase/session/test_support.h"
#include "xbase/table/field_list.h"

namespace xbase {
namespace {

class CdxWorkAreaTest : public testing::TempDir {
  protected:
    // name C(8), n N(4,0): "pear" 1, "apple" 2, "fig" 3, "apple" 4, "kiwi" 5, with the tag
    // NAME on name.
    WorkArea& fruit(Session& s) {
        PosixFileSystem fs;
        Table::create(fs, path("fruit.dbf"), parseFieldList("name C(8), n N(4,0)"));
        // Exclusive because createTag below demands it; cases that need shared use let this
        // session end and open the table again.
        WorkArea& a = s.use(path("fruit.dbf"), "", Access::Exclusive);
        const char* names[] = {"pear", "apple", "fig", "apple", "kiwi"};
        int n = 0;
        for (const char* name : names)
            a.append({{"name", Value::character(name)}, {"n", Value::numeric(++n)}});
        // Made after the appends, so the tag is built from records already there; later appends
        // and replaces test its upkeep.
        a.indexes().createTag({"NAME", "name", "", false, false, false});
        return a;
    }
    static std::vector<std::uint32_t> walk(WorkArea& a) {
        std::vector<std::uint32_t> seen;
        // Uses the area's own navigation, so it follows the current order, skips hidden records
        // and leaves the area at the end of file.
        for (a.goTop(); !a.eof(); a.skip())
            seen.push_back(a.recno());
        return seen;
    }
    static std::vector<std::uint32_t> walkBack(WorkArea& a) {
        std::vector<std::uint32_t> seen;
        // The mirror of walk: it ends at the beginning of file, so a case must position the area
        // again before it uses a record.
        for (a.goBottom(); !a.bof(); a.skip(-1))
            seen.push_back(a.recno());
        return seen;
    }
};

// A table whose header announces a structural index that is gone: read-only it opens in
// record order and says why; a use that may write refuses it, so no index goes stale.
TEST_F(CdxWorkAreaTest, AMissingStructuralIndexIsLeftOutOnlyForReading) {
    {
        // This session goes out of scope before the index file is removed below.
        Session s;
        fruit(s);
    }
    std::filesystem::remove(path("fruit.cdx"));
    Session s;
    WorkArea& a = s.use(path("fruit.dbf"), "", Access::ReadOnly);
    EXPECT_EQ(a.indexes().index(), nullptr);
    EXPECT_NE(a.indexes().warning().find("Strukturelle Indexdatei nicht gefunden"),
              std::string::npos);
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    s.closeAll();
    for (const Access access : {Access::Shared, Access::Exclusive}) {
        try {
            s.use(path("fruit.dbf"), "", access);
            ADD_FAILURE() << "opened for writing without its index";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), err::kStructuralIndexMissing);
        }
    }
}

TEST_F(CdxWorkAreaTest, OrderNavigationHidesDeletedAndFiltered) {
    Session s;
    WorkArea& a = fruit(s);
    a.indexes().setOrder("name");
    EXPECT_EQ(a.indexes().orderName(), "NAME");
    // The two "apple" records have equal keys and come in record number order, 2 before 4.
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{2, 4, 3, 5, 1}));
    // The exact reverse, equal keys included: 4 now comes before 2.
    EXPECT_EQ(walkBack(a), (std::vector<std::uint32_t>{1, 5, 3, 4, 2}));
    a.goTo(4);
    a.deleteRecord();
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{2, 3, 5, 1}));
    s.settings().deletedHidden = false;
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{2, 4, 3, 5, 1}));
    s.settings().deletedHidden = true;
    // The filter alone would leave 3, 4 and 5; record 4 is deleted and hidden again, so "fig" and
    // "kiwi" remain.
    a.setFilter("n > 2");
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{3, 5}));
    a.setFilter(std::nullopt);
    a.indexes().setOrder("");
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{1, 2, 3, 5}));
    try {
        a.indexes().setOrder("nope");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::kTagNotFound);
    }
}

TEST_F(CdxWorkAreaTest, SeekSetsFoundAndStopsWhereNearSays) {
    Session s;
    WorkArea& a = fruit(s);
    // No order is set yet and no tag is named, so the seek has nothing to search in.
    EXPECT_THROW(a.indexes().seek(Value::character("fig"), false, false), Error);
    a.indexes().setOrder("NAME");
    a.goTo(2);
    a.deleteRecord();  // the first "apple"
    struct Case {
        const char* key;
        bool exact, near;
        bool found;
        std::uint32_t recno;  // 0 = end of file
    };
    // Record 2 is hidden, so a hit on "apple" has to move on to 4, whose key still matches. "ap"
    // matches as a prefix unless exact is set; near then stays on the first visible key behind it,
    // again 4. "grape" falls between "fig" and "kiwi", so near stops at 5. Nothing follows
    // "zebra", so even near ends at the end of file.
    const Case cases[] = {
        {"apple", false, false, true, 4},  {"ap", false, false, true, 4},
        {"ap", true, false, false, 0},     {"ap", true, true, false, 4},
        {"grape", false, false, false, 0}, {"grape", false, true, false, 5},
        {"zebra", false, true, false, 0},  {"fig", true, false, true, 3},
    };
    for (const Case& c : cases) {
        const bool found = a.indexes().seek(Value::character(c.key), c.exact, c.near);
        EXPECT_EQ(found, c.found) << c.key;
        EXPECT_EQ(a.found(), c.found) << c.key;
        if (c.recno == 0)
            EXPECT_TRUE(a.eof()) << c.key;
        else
            EXPECT_EQ(a.recno(), c.recno) << c.key;
    }
    // SEEK() and FOUND() in expressions, with the session's settings.
    a.indexes().setOrder("NAME");
    auto eval = [&](const char* text) { return Expression::parse(text).evaluateCopy(s); };
    EXPECT_TRUE(eval("SEEK('kiwi')").logical());
    EXPECT_TRUE(eval("FOUND()").logical());
    EXPECT_EQ(a.recno(), 5u);
    EXPECT_FALSE(eval("SEEK('ki', 'fruit', 'NAME') AND .F.").logical());
    // The exact setting now rules out the prefix match of 'ki' on "kiwi". This call gives area and
    // tag by number, the one above by name.
    s.settings().eval.exact = true;
    EXPECT_FALSE(eval("SEEK('ki', 1, 1)").logical());
    s.settings().nearSeek = true;
    EXPECT_FALSE(eval("SEEK('ki')").logical());
    // Not found, yet near leaves the area on "kiwi", the first key after 'ki'.
    EXPECT_EQ(a.recno(), 5u);
    s.settings().eval.exact = false;
    s.settings().nearSeek = false;

    // A seek in another tag leaves the order alone.
    a.indexes().createTag({"N", "n", "", false, false, true});
    a.indexes().setOrder("NAME");
    EXPECT_TRUE(a.indexes().seek(Value::numeric(5), false, false, "N"));
    EXPECT_EQ(a.recno(), 5u);
    EXPECT_EQ(a.indexes().orderName(), "NAME");
    // From "kiwi" the next name is "pear", record 1. In record order the skip would have run off
    // the end, so this proves that NAME steers the area again.
    a.skip();
    EXPECT_EQ(a.recno(), 1u);
}

TEST_F(CdxWorkAreaTest, PackAndZapRebuildTheTags) {
    Session s;
    WorkArea& a = fruit(s);
    a.indexes().setOrder("NAME");
    a.goTo(1);
    a.deleteRecord();
    a.goTo(3);
    a.deleteRecord();
    // Drops "pear" and "fig" and renumbers the rest: old records 2, 4 and 5 become 1, 2 and 3, so
    // the tag must carry new numbers.
    a.pack();
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{1, 2, 3}));  // apple, apple, kiwi
    EXPECT_EQ(a.indexes().index()->check(), std::vector<std::string>{});
    a.append({{"name", Value::character("banana")}});
    // "banana" is record 4 but sorts between "apple" and "kiwi".
    EXPECT_EQ(walk(a), (std::vector<std::uint32_t>{1, 2, 4, 3}));
    a.zap();
    EXPECT_EQ(walk(a), std::vector<std::uint32_t>{});
    a.append({{"name", Value::character("plum")}});
    // No tag is named, so this also needs NAME to have stayed the current order through pack and
    // zap.
    EXPECT_TRUE(a.indexes().seek(Value::character("plum"), false, false));

    // Opened again with the table, in the same order of tags.
    s.close("fruit");
    WorkArea& b = s.use(path("fruit.dbf"));
    ASSERT_NE(b.indexes().index(), nullptr);
    // A newly opened area starts in record order; the tag has to be chosen again before a seek
    // without a tag name.
    b.indexes().setOrder("NAME");
    EXPECT_TRUE(b.indexes().seek(Value::character("plum"), true, false));
}

// A second view of an exclusively opened table has its own index handle; each sees the
// other's index changes.
TEST_F(CdxWorkAreaTest, SecondViewSeesTheFirstViewsIndexChanges) {
    Session s;
    WorkArea& a = fruit(s);
    a.indexes().setOrder("NAME");
    WorkArea& b = s.use(path("fruit.dbf"), "other");
    b.indexes().setOrder("NAME");
    // This miss comes before the change, so the hit below cannot rest on what b had seen of the
    // index until then.
    EXPECT_FALSE(b.indexes().seek(Value::character("lime"), false, false));
    a.goTo(3);
    a.replace("name", Value::character("lime"));
    EXPECT_TRUE(b.indexes().seek(Value::character("lime"), false, false));
    EXPECT_EQ(b.recno(), 3u);
    // The replace must also have taken the old key out, not just added the new one.
    EXPECT_FALSE(b.indexes().seek(Value::character("fig"), false, false));
    b.goTo(3);
    // The same in the other direction: b writes and a has to find the new key.
    b.replace("name", Value::character("date"));
    EXPECT_TRUE(a.indexes().seek(Value::character("date"), false, false));
    EXPECT_EQ(a.recno(), 3u);
    a.append({{"name", Value::character("mango")}});
    // An order of its own on b's index shows the raw hit without moving b or applying the area's
    // rules on hidden records.
    CdxOrder probe(*b.indexes().index(), b.indexes().index()->requireTag("NAME"));
    const auto r = probe.seek(Value::character("mango"), false);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.recno, 6u);
}

// A seek or a new walk in shared use reads the record it lands on from the file, however
// recently a walk of this handle read the records around it.
TEST_F(CdxWorkAreaTest, SeekAndTopReadTheRecordAnotherSessionJustChanged) {
    {
        Session s;
        fruit(s);
    }
    Session mine, theirs;
    WorkArea& a = mine.use(path("fruit.dbf"));
    WorkArea& b = theirs.use(path("fruit.dbf"));
    b.indexes().setOrder("NAME");
    // The second round writes 20 and 21 over 10 and 11, so a value kept from the first round would
    // be noticed.
    for (int round = 1; round <= 2; ++round) {
        walk(b);  // fills b's read-ahead window
        a.goTo(2);
        a.replace("n", Value::numeric(10 * round));
        a.goTo(3);
        a.replace("n", Value::numeric(10 * round + 1));
        ASSERT_TRUE(b.indexes().seek(Value::character("fig"), false, false));
        EXPECT_EQ(b.value("n").asDouble(), 10 * round + 1);
        b.goTop();  // "apple", record 2
        EXPECT_EQ(b.value("n").asDouble(), 10 * round);
    }
}

// A database container's structural index is its .DCX.
TEST_F(CdxWorkAreaTest, DatabaseContainerOpensWithItsDcx) {
    Session s;
    s.createDatabase(path("shop.dbc"));
    s.closeDatabase();
    WorkArea& a = s.use(path("shop.dbc"));
    ASSERT_NE(a.indexes().index(), nullptr);
    // The new container already has its index file, but no tags in it.
    EXPECT_TRUE(a.indexes().index()->tags().empty());
    EXPECT_EQ(a.indexes().index()->file().path(), path("shop.dcx"));
}

}  // namespace
}  // namespace xbase
