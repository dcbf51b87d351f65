/*
 * Runs the table catalog and its scoped companion UsedTable against real table files in a
 * throw-away folder. The fixture writes the tables and renames one pair to odd letter cases; the
 * tests then open tables through the catalog and look at the session to see which areas are open,
 * under which order, and which one is current. Error cases compare the error number first and then
 * check that the session looks as it did before.
 */
#include "runner/core/table_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runner/core/used_table.h"
#include "tests/support/installation_tables.h"
#include "tests/support/test_installation.h"
#include "xbase/base/error.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {
namespace {

using samples::TestInstallation;

// Gives the number of the xbase::Error that f throws, or 0 when f returns normally. An exception
// of another type passes through and fails the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const xbase::Error& e) {
        return e.number();
    }
    return 0;
}

// The members are built in the order of their declaration, and catalog_ keeps references to
// session_ and globals_, so it has to stay behind both. The constructor body fills datdir after
// catalog_ exists, which works because the catalog reads it at each call.
class TableCatalogTest : public ::testing::Test {
  protected:
    TableCatalogTest() {
        inst_.makeDir("daten");
        globals_.datdir = inst_.path("daten/");
        samples::writeInstallationTables(globals_.datdir, 4);
        // The branches as an installation copied from another system has them.
        std::filesystem::rename(inst_.path("daten/profil.dbf"), inst_.path("daten/PROFIL.DBF"));
        // The index gets another mix of cases than its table, so opening "profil" under a tag also
        // needs the index to be found regardless of case.
        std::filesystem::rename(inst_.path("daten/profil.cdx"), inst_.path("daten/Profil.CDX"));
    }

    std::string text(xbase::WorkArea& a, const char* field) { return a.value(field).text(); }
    // The open work areas' aliases, lowest area first.
    std::vector<std::string> aliases() {
        std::vector<std::string> out;
        for (int n = 1; n <= 10; ++n)
            if (xbase::WorkArea* a = session_.area(n)) out.push_back(a->alias());
        return out;
    }

    TestInstallation inst_;
    RunnerGlobals globals_;
    xbase::Session session_;
    TableCatalog catalog_{session_, globals_};
};

// aliasOf() keeps the case of the name it is given, so the upper case expected for "profil" or
// "fil" comes from the session.
TEST_F(TableCatalogTest, OpensByNameInAnyLetterCaseUnderTheTag) {
    struct Case {
        const char* name;
        TableOpen how;
        const char* alias;
        const char* field;
        const char* first;  // the first record's field in the tag's order
    } cases[] = {
        {"profil", TableOpen::lookup("filnum"), "PROFIL", "codnr", "001"},
        {"PROFIL", TableOpen::lookup("codnr"), "PROFIL", "codnr", " 12"},
        {"Profil.dbf", TableOpen::shared("codnr").as("fil"), "FIL", "codnr", " 12"},
        {"artikel", TableOpen::shared("LART"), "ARTIKEL", "bezeichng", "Bluse Seide"},
        {"artikel", TableOpen::lookup("WART"), "ARTIKEL", "bezeichng", "Bluse Seide"},
        {"prowar", TableOpen::shared(), "PROWAR", "codnr", "  1"},  // record order
    };
    for (const Case& c : cases) {
        xbase::WorkArea& a = catalog_.open(c.name, c.how);
        EXPECT_EQ(a.alias(), c.alias) << c.name;
        EXPECT_EQ(session_.currentNumber(), a.number()) << c.name;
        EXPECT_EQ(a.indexes().orderName().empty(), c.how.tag.empty()) << c.name;
        a.goTop();
        // Only the beginning is compared, because a character field's text carries trailing blanks
        // up to the field's width.
        EXPECT_EQ(text(a, c.field).substr(0, std::string(c.first).size()), c.first) << c.name;
        EXPECT_EQ(a.table().access(),
                  c.how.readOnly ? xbase::Access::ReadOnly : xbase::Access::Shared)
            << c.name;
        // Frees the alias for the next row; the first two rows both open PROFIL and the second
        // would otherwise fail with the alias in use.
        session_.close(a.alias());
    }
}

TEST_F(TableCatalogTest, OpensSharedSoThatAnotherSessionSeesTheChange) {
    xbase::WorkArea& mine = catalog_.open("prowar", TableOpen::shared("codnr"));
    xbase::Session other;
    TableCatalog theirs(other, globals_);
    xbase::WorkArea& lookup = theirs.open("PROWAR", TableOpen::lookup("codnr"));
    mine.goTop();
    mine.replace("codbez", xbase::Value::character("Damen"));
    // The other session has its own record pointer, so it must seek the record that goTop()
    // reached in the first one.
    ASSERT_TRUE(lookup.indexes().seek(xbase::Value::character("  1"), true, false));
    // The sixth character is a padding blank, which shows that the new text filled the field and
    // left nothing of a longer old one.
    EXPECT_EQ(text(lookup, "codbez").substr(0, 6), "Damen ");
    EXPECT_EQ(errorOf([&] { lookup.replace("codbez", xbase::Value::character("x")); }), 111);
}

// The rows fail at different depths: "fehlt" and the empty name in locate(), the second "prowar"
// in use(), and "keintag" only after the area was opened, which is the case that runs the catch
// block in open().
TEST_F(TableCatalogTest, FailedOpenLeavesNoAreaAndTheCallerSelected) {
    catalog_.open("prowar");
    struct Case {
        const char* name;
        TableOpen how;
        int error;
    } cases[] = {
        {"fehlt", TableOpen::shared(), xbase::err::kFileNotFound},
        {"", TableOpen::shared(), xbase::err::kFileNotFound},
        {"profil", TableOpen::shared("keintag"), xbase::err::kTagNotFound},
        {"prowar", TableOpen::shared(), xbase::err::kAliasInUse},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { catalog_.open(c.name, c.how); }), c.error) << c.name;
        EXPECT_EQ(aliases(), std::vector<std::string>{"PROWAR"}) << c.name;
        EXPECT_EQ(session_.current().alias(), "PROWAR") << c.name;
    }
}

TEST_F(TableCatalogTest, UsedTableClosesOnlyWhatItOpened) {
    xbase::WorkArea& stock = catalog_.open("prolag", TableOpen::shared("identnr"));
    {
        UsedTable groups(catalog_, "prowar", TableOpen::lookup("codnr"));
        EXPECT_TRUE(groups.openedHere());
        EXPECT_EQ(session_.current().alias(), "PROWAR");
        EXPECT_TRUE(groups->indexes().seek(xbase::Value::character(" 10"), true, false));
        {
            // A nested use of the same table borrows it and gives its order back.
            UsedTable again(catalog_, "prowar");
            EXPECT_FALSE(again.openedHere());
            EXPECT_EQ(&again.area(), &groups.area());
        }
        EXPECT_EQ(aliases(), (std::vector<std::string>{"PROLAG", "PROWAR"}));
        EXPECT_EQ(session_.current().alias(), "PROWAR");  // the inner caller's again
        EXPECT_EQ(groups->indexes().orderName(), "CODNR");
    }
    EXPECT_EQ(session_.current().alias(), "PROLAG");
    EXPECT_EQ(aliases(), std::vector<std::string>{"PROLAG"});
    {
        UsedTable borrowed(catalog_, "prolag");  // no tag: the caller's order stays
        EXPECT_FALSE(borrowed.openedHere());
        EXPECT_EQ(borrowed->indexes().orderName(), "IDENTNR");
    }
    {
        // With no table in area 5 there is no alias to go back to, so this passes only if the
        // selection is restored by number.
        session_.select(5);  // an empty area is the caller's current one
        UsedTable reordered(catalog_, "PROLAG");
        EXPECT_EQ(session_.currentNumber(), stock.number());
    }
    EXPECT_EQ(session_.currentNumber(), 5);
    EXPECT_EQ(aliases(), std::vector<std::string>{"PROLAG"});
}

TEST_F(TableCatalogTest, UsedTableUndoesItsWorkOnErrors) {
    catalog_.open("profil", TableOpen::shared("filnum"));
    catalog_.open("prolag");
    // An error inside the scope: the opened table is closed, the borrowed one reordered back.
    EXPECT_EQ(errorOf([&] {
                  UsedTable groups(catalog_, "prowar", TableOpen::lookup("codnr"));
                  // PROFIL is already open, so it is borrowed with the access it has; the
                  // read-only wish of lookup() counts only for a table that is opened here.
                  UsedTable branches(catalog_, "profil", TableOpen::lookup("codnr"));
                  EXPECT_EQ(branches->indexes().orderName(), "CODNR");
                  // The write to the read-only PROWAR raises 111 and unwinds both objects in
                  // reverse: branches restores FILNUM and selects PROWAR, then groups closes
                  // PROWAR and selects PROLAG.
                  groups->replace("codbez", xbase::Value::character("x"));
              }),
              111);
    EXPECT_EQ(aliases(), (std::vector<std::string>{"PROFIL", "PROLAG"}));
    EXPECT_EQ(session_.area("profil")->indexes().orderName(), "FILNUM");
    EXPECT_EQ(session_.current().alias(), "PROLAG");
    // An error of the open itself changes nothing.
    struct Case {
        const char* name;
        TableOpen how;
        int error;
    } cases[] = {
        {"fehlt", TableOpen::shared("codnr"), xbase::err::kFileNotFound},
        {"prowar", TableOpen::shared("keintag"), xbase::err::kTagNotFound},
        {"profil", TableOpen::shared("keintag"), xbase::err::kTagNotFound},
    };
    // Here the constructor itself throws, so no destructor runs and the constructor must leave
    // things unchanged: setOrder() on the borrowed PROFIL fails before select() is reached.
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { UsedTable t(catalog_, c.name, c.how); }), c.error) << c.name;
        EXPECT_EQ(aliases(), (std::vector<std::string>{"PROFIL", "PROLAG"})) << c.name;
        EXPECT_EQ(session_.area("profil")->indexes().orderName(), "FILNUM") << c.name;
        EXPECT_EQ(session_.current().alias(), "PROLAG") << c.name;
    }
}

}  // namespace
}  // namespace portiva
