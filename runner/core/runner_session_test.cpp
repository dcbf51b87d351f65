/*
 * Runs filters and expressions over a small article table to check in which order fields, memory
 * variables and globals answer to a name, then the settings that SetDefault applies and the
 * helpers that inspect or close tables. The fixture builds an installation, a context and the
 * table anew for each test and leaves the table open in the current work area, which the tests
 * rely on. Globals change while a filter stays set, so a stale value would show in the records
 * visited.
 */
#include "runner/core/runner_session.h"

#include <gtest/gtest.h>

#include "runner/core/runner_context.h"
#include "runner/core/table_checks.h"
#include "tests/support/test_installation.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/table/field_list.h"
#include "xbase/table/table.h"

namespace portiva {
namespace {

using samples::TestInstallation;
using xbase::Value;

Value T(const char* s) {
    return Value::character(std::string_view(s));
}

// `menge` numbers the five records from 1 to 5, so the amounts that walk() returns tell which
// records were visible.
class RunnerSessionTest : public ::testing::Test {
  protected:
    RunnerSessionTest() {
        RunnerOptions o;
        o.baseDirectory = inst_.base();
        o.regional = RegionalSettings{".", ",", "dd.MM.yyyy"};
        // A sequence file of its own keeps the test apart from the one that runners on the machine
        // share.
        o.sessionSequenceFile = inst_.path("seq");
        ctx_ = std::make_unique<RunnerContext>(std::move(o));
        // An article table: product groups A12, A13, B20, A12 (deleted), A1.
        inst_.makeDir("DATEN");
        path_ = inst_.path("DATEN/artikel.dbf");
        xbase::PosixFileSystem fs;
        xbase::CreateOptions create;
        // The Memo layout goes with the memo field `notiz` in the field list.
        create.layout = xbase::Layout::Memo;
        xbase::Table::create(
            fs, path_, xbase::parseFieldList("warengr C(3), name C(10), menge N(5,0), notiz M"),
            create);
        xbase::WorkArea& a = ctx_->session().use(path_);
        int n = 0;
        for (const char* group : {"A12", "A13", "B20", "A12", "A1 "}) {
            a.append({{"warengr", T(group)}, {"menge", Value::numeric(++n)}});
        }
        // Deleting acts on the current record, so the second A12 is made current first.
        a.goTo(4);
        a.deleteRecord();
    }

    // Visits the current work area from top to end under the filter in force; the record pointer
    // is left at the end of the file.
    std::vector<double> walk() {
        xbase::WorkArea& a = ctx_->session().current();
        std::vector<double> seen;
        for (a.goTop(); !a.eof(); a.skip())
            seen.push_back(a.value("menge").asDouble());
        return seen;
    }

    // Declared before `ctx_`, so that the folder outlives the context: members are destroyed in
    // reverse order.
    TestInstallation inst_;
    std::unique_ptr<RunnerContext> ctx_;
    std::string path_;
};

TEST_F(RunnerSessionTest, FiltersSeeTheGlobalsAsTheyAreNow) {
    // `vonwar` is no field of the table and so comes from the globals. The filter is set once and
    // must follow both assignments below.
    ctx_->session().current().setFilter("warengr = vonwar");
    ctx_->globals().filters.vonwar = "A12";
    EXPECT_EQ(walk(), (std::vector<double>{1}));  // record 4 is deleted and hidden
    ctx_->globals().filters.vonwar = "A1";        // shorter: compares as far as it reaches
    // A12, A13 and "A1 " all begin with A1, which gives records 1, 2 and 5; B20 does not, and
    // record 4 stays hidden.
    EXPECT_EQ(walk(), (std::vector<double>{1, 2, 5}));
    ctx_->session().current().setFilter("warengr == m.vonwar");
    // With == the beginning is not enough: only "A1 " equals A1, its trailing blank not counting.
    // The prefix m. leads to the same global.
    EXPECT_EQ(walk(), (std::vector<double>{5}));
    ctx_->session().current().setFilter(std::nullopt);
    // Without a filter only the deleted record 4 is still missing.
    EXPECT_EQ(walk(), (std::vector<double>{1, 2, 3, 5}));
}

TEST_F(RunnerSessionTest, FieldsComeBeforeGlobalsAndUnknownNamesFail) {
    ctx_->session().current().goTop();
    ctx_->globals().gcwrkplace = "KASSE1";
    EXPECT_EQ(xbase::Expression::parse("warengr + gcwrkplace").evaluate(ctx_->evalContext()),
              T("A12KASSE1"));
    try {
        // The global `vonwar` exists, but an alias other than M must not lead to it.
        xbase::Expression::parse("artikel.vonwar").evaluate(ctx_->evalContext());
        FAIL() << "a global is no field of a table";
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.number(), xbase::err::kVariableNotFound);
    }
}

TEST_F(RunnerSessionTest, SetDefaultAppliesTheEnvironmentToTheSession) {
    xbase::SessionSettings& s = ctx_->session().settings();
    // These values differ from the ones expected below, so the checks can pass only if SetDefault
    // sets them.
    s.deletedHidden = false;
    s.retry = std::chrono::milliseconds(0);
    s.eval.exact = true;
    ctx_->SetDefault();
    EXPECT_TRUE(s.deletedHidden);
    EXPECT_TRUE(s.multiLocks);
    EXPECT_EQ(s.retry, std::chrono::milliseconds(2000));
    EXPECT_FALSE(s.eval.exact);
    EXPECT_EQ(s.eval.decimals, 2);
    EXPECT_EQ(s.eval.dateFormat, xbase::DateFormat::German);
    // Weeks start on Monday and the first one needs at least four days in the year, so 1 January
    // 2021, a Friday, still belongs to week 53 of 2020.
    EXPECT_EQ(s.eval.firstDayOfWeek, 2);
    EXPECT_EQ(s.eval.firstWeek, 2);
    // The engine's own week function then counts as WoD does.
    EXPECT_EQ(xbase::Expression::parse("WEEK({^2021-01-01}, 0, 0)").evaluate(ctx_->evalContext()),
              Value::numeric(53));
}

TEST_F(RunnerSessionTest, TableChecks) {
    xbase::Session& s = ctx_->session();
    // Without an alias the current area is meant; the case of field, alias and type letter makes
    // no difference.
    EXPECT_TRUE(CheckField(s, "WARENGR"));
    EXPECT_TRUE(CheckField(s, "menge", "ARTIKEL", "n"));
    EXPECT_FALSE(CheckField(s, "menge", "artikel", "C"));
    EXPECT_FALSE(CheckField(s, "preis", "artikel"));
    EXPECT_FALSE(CheckField(s, "menge", "lager"));

    xbase::WorkArea& a = s.current();
    a.goTop();
    // Variables named like the fields hold the edited values. These equal record 1: the empty
    // `name` matches the blank field, and `notiz`, which has no variable, does not count as a
    // change.
    s.setVariable("warengr", T("A12"));
    s.setVariable("name", T(""));
    s.setVariable("menge", Value::numeric(1));
    EXPECT_FALSE(AnyChanges(s, "artikel"));
    s.setVariable("menge", Value::numeric(2));
    EXPECT_TRUE(AnyChanges(s, "artikel"));
    s.setVariable("menge", Value::numeric(1));
    // `menge` is back at 1, so the group alone differs. A1 is the beginning of A12, so a
    // comparison that stops at the shorter text could miss it.
    s.setVariable("warengr", T("A1"));
    EXPECT_TRUE(AnyChanges(s, "artikel"));
    EXPECT_FALSE(AnyChanges(s, "lager"));

    EXPECT_FALSE(CheckIndex(s, "warengr", "artikel"));  // no index yet
    // Closed first, because the tags are created on a table opened for exclusive use.
    s.close("artikel");
    {
        xbase::WorkArea& own = s.use(path_, "artikel", xbase::Access::Exclusive);
        // The block ends the life of `index` before the table it was built on is closed.
        auto index = xbase::CdxIndex::openOrCreate(s.fileSystem(), own.table(), s.functions());
        xbase::CdxTagSpec byGroup;
        byGroup.name = "WARENGR";
        byGroup.key = "warengr";
        index->createTag(byGroup);
        xbase::CdxTagSpec byAmount;
        byAmount.name = "MENGE";
        byAmount.key = "menge";
        byAmount.forExpression = "menge > 2";
        index->createTag(byAmount);
    }
    s.close("artikel");
    // Opening the table again is enough for its tags to be found; no index is opened by hand.
    s.use(path_);
    EXPECT_TRUE(CheckIndex(s, "warengr"));
    // A tag with a FOR condition counts as well, and neither case nor the trailing blank of the
    // name matters.
    EXPECT_TRUE(CheckIndex(s, "Menge ", "ARTIKEL"));
    EXPECT_FALSE(CheckIndex(s, "name", "artikel"));
    EXPECT_FALSE(CheckIndex(s, "warengr", "lager"));

    // `lager` is not open; UnUse must pass over it and still close `artikel`.
    const std::vector<std::string> aliases{"lager", "artikel"};
    UnUse(s, aliases);
    EXPECT_EQ(s.area("artikel"), nullptr);
    EXPECT_FALSE(CheckField(s, "menge", "artikel"));
}

}  // namespace
}  // namespace portiva
