/*
 * Exercises the identifier operations against real table files in a temporary installation. The
 * fixture writes a stock table and builds a context on it; the tests then claim numbers and read
 * the stored mark back through a separate session. A second context on the same directory plays
 * another process, and a plain session plays a program that holds a lock.
 */
#include "runner/merch/identifiers.h"

#include <gtest/gtest.h>

#include <fstream>

#include "runner/core/runner_context.h"
#include "runner/core/table_catalog.h"
#include "runner/merch/merch_functions.h"
#include "tests/support/installation_tables.h"
#include "tests/support/test_installation.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/session/session.h"

namespace portiva {
namespace {

using samples::TestInstallation;
using xbase::Value;

class IdentifiersTest : public ::testing::Test {
  protected:
    IdentifiersTest() {
        inst_.makeDir("daten");
        writeStock({});
        ctx_ = makeContext();
    }

    std::unique_ptr<RunnerContext> makeContext() {
        RunnerOptions o;
        o.baseDirectory = inst_.base();
        o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
        o.sessionSequenceFile = inst_.path("seq");
        auto ctx = std::make_unique<RunnerContext>(std::move(o));
        ctx->globals().datdir = inst_.path("daten/");
        ctx->globals().gcwrkplace = "KASSE1";
        ctx->globals().cashpointnr = 1;
        // Collects the error numbers, so a test can tell a reported failure from a silent one.
        ctx->setErrorReporter([this](const xbase::Error& e) { reported_.push_back(e.number()); });
        registerMerchFunctions(ctx->functions(), *ctx);
        return ctx;
    }

    // prolag with these identifiers; those in `deleted` marked deleted.
    void writeStock(const std::vector<const char*>& idents, const std::vector<int>& deleted = {},
                    const char* name = "prolag.dbf") {
        std::vector<samples::Row> rows;
        for (const char* id : idents)
            rows.push_back({{"identnr", Value::character(id)}});
        const std::string path = inst_.path(std::string("daten/") + name);
        // The `identnr` tag is required: lastid walks that index and does not scan the table.
        samples::writeTable(path, "identnr C(8), menge N(5,0)", rows, {{"identnr", "identnr"}});
        xbase::Session s;
        xbase::WorkArea& a = s.use(path);
        // Record numbers start at 1, in the order of `idents`.
        for (int r : deleted) {
            a.goTo(static_cast<std::uint32_t>(r));
            a.deleteRecord();
        }
    }

    // The high-mark record of a group as another program would see it.
    std::optional<double> storedMark(const std::string& group) {
        // A session of its own sees what reached the disk, not what the context under test holds.
        xbase::Session s;
        xbase::WorkArea& hm =
            s.use(inst_.path("daten/HIGHMARK.DBF"), "hm", xbase::Access::ReadOnly);
        std::string key = group;
        key.resize(10, ' ');
        for (hm.goTop(); !hm.eof(); hm.skip())
            if (hm.value("gruppe").text() == key) return hm.value("nummer").asDouble();
        return std::nullopt;
    }

    // Members are destroyed in reverse order, so the context goes first, while the list its
    // reporter fills and the directory with its tables still exist.
    TestInstallation inst_;
    std::vector<int> reported_;
    std::unique_ptr<RunnerContext> ctx_;
};

TEST_F(IdentifiersTest, FirstIdentifierCreatesTheHighMarkTable) {
    EXPECT_EQ(newid(*ctx_, 0), 10000001);
    EXPECT_EQ(storedMark("IDENTNR"), 10000001);
    // prev is 0 again, so the number follows from the stored mark.
    EXPECT_EQ(newid(*ctx_, 0), 10000002);
    EXPECT_NE(ctx_->session().area("highmark"), nullptr);  // newid leaves it open
    // Plain layout, readable by another program.
    std::ifstream f(inst_.path("daten/HIGHMARK.DBF"), std::ios::binary);
    EXPECT_EQ(f.get(), 0x03);
    EXPECT_TRUE(reported_.empty());
}

TEST_F(IdentifiersTest, TailDigitsAndLastId) {
    writeStock({"10000007", "10000005", "99990005", " 1234567"});
    ctx_->globals().idziffern = "5";
    // 99990005 is reserved and 10000007 ends in a digit not allowed, so the walk stops at
    // 10000005.
    EXPECT_EQ(lastid(*ctx_), 10000005);
    // No mark exists yet, so the search starts after lastid and steps from 10000006 to the next 5.
    EXPECT_EQ(newid(*ctx_, 0), 10000015);
    EXPECT_EQ(newid(*ctx_, 0), 10000025);
    // 8 is not an allowed digit here; the end of the search wins over the tail rule.
    EXPECT_EQ(nextid(*ctx_, 99989997), 99989998);
    ctx_->globals().idziffern = "";
    // With no digit allowed, the loop runs through to the end of the range.
    EXPECT_EQ(nextid(*ctx_, 12000000), 99989998);
    ctx_->globals().idziffern = "0123456789";
    writeStock({"99990005", "12000000"});
    EXPECT_EQ(lastid(*ctx_), 12000000);
    EXPECT_EQ(nextid(*ctx_, 0), 12000001);
    // 42 lies below the lowest identifier, so the stock's 12000000 plays no part.
    EXPECT_EQ(nextid(*ctx_, 42), 10000001);
}

TEST_F(IdentifiersTest, DeletedEntriesAndTheReferenceTable) {
    // Marks the second record, 12345690, as deleted.
    writeStock({"12345678", "12345690"}, {2});
    EXPECT_EQ(lastid(*ctx_), 12345690);  // no reference table open: deleted entries count
    writeStock({"12345680"}, {}, "identref.dbf");
    TableCatalog catalog(ctx_->session(), ctx_->globals());
    catalog.open("identref");
    catalog.open("prolag");
    // The stock now offers only 12345678. The check after this one shows that lastid leaves the
    // caller's table selected.
    EXPECT_EQ(lastid(*ctx_), 12345680);  // deleted hidden, the reference table's is higher
    EXPECT_EQ(ctx_->session().currentNumber(), ctx_->session().area("prolag")->number());
}

TEST_F(IdentifiersTest, HighMarksOfGroups) {
    ASSERT_EQ(ClaimHiNum(*ctx_, "IDENTNR", 20000000, true), 20000000);
    // The first claim has prev below the mark, the next one above it; the greater counts each
    // time.
    EXPECT_EQ(newid(*ctx_, 15000000), 20000001);
    EXPECT_EQ(newid(*ctx_, 25000000), 25000001);
    // As the caller's current table it would never be closed by the later operations, and the last
    // check of this test would fail.
    ctx_->session().closeAll();  // newid left the table open (and current)

    ASSERT_EQ(ClaimHiNum(*ctx_, "LIEFSCHN", 60), 60);
    EXPECT_EQ(ClaimHiNum(*ctx_, "LIEFSCHN", 57), 61);
    EXPECT_EQ(ClaimHiNum(*ctx_, "LIEFSCHN", 57, true), 57);
    EXPECT_EQ(storedMark("LIEFSCHN"), 57);
    EXPECT_EQ(GetHighNum(*ctx_, "LIEFSCHN"), 57);
    EXPECT_EQ(GetHighNum(*ctx_, "NEU"), 0);
    EXPECT_EQ(storedMark("NEU"), std::nullopt);  // nothing appended
    EXPECT_EQ(ctx_->session().area("highmark"), nullptr);
}

TEST_F(IdentifiersTest, BlocksAndGivingBack) {
    writeStock({"10000100"});
    ASSERT_EQ(ClaimHiNum(*ctx_, "IDENTNR", 10000050, true), 10000050);
    // A count of 0 reserves nothing but still records the base, here raised from 10000050 to the
    // stock's 10000100.
    EXPECT_EQ(claimident(*ctx_, 0), 10000100);  // lastid overtakes a mark behind
    EXPECT_EQ(storedMark("IDENTNR"), 10000100);
    EXPECT_EQ(claimident(*ctx_, 50), 10000100);
    EXPECT_EQ(storedMark("IDENTNR"), 10000150);

    adjident(*ctx_, 10000120);  // our own claim: given back down to the number
    EXPECT_EQ(storedMark("IDENTNR"), 10000120);

    auto other = makeContext();
    // Workstation and cash point are the same in both contexts; the session identifier set here
    // tells them apart.
    other->globals().gc_session = "ANDERE";
    // Continues after 10000120, which shows that returned numbers are handed out again.
    ASSERT_EQ(newid(*other, 0), 10000121);
    other->session().closeAll();
    adjident(*ctx_, 10000100);  // another process claimed since: unchanged
    EXPECT_EQ(storedMark("IDENTNR"), 10000121);
}

TEST_F(IdentifiersTest, WithoutTheOptionalFieldsTheUserDecides) {
    // Lacks `kassenr` and `session_id`, so ownership rests on `benutzer` with the workstation,
    // network and drive fields.
    samples::writeTable(inst_.path("daten/HIGHMARK.DBF"),
                        "gruppe C(10), nummer N(8,0), rechner C(10), netzwerk C(30), "
                        "laufwerk C(1), benutzer C(10), datum D, uhrzeit C(8)",
                        {}, {}, xbase::Layout::Plain);
    ctx_->globals().user_name = "ANNA";
    ASSERT_EQ(newid(*ctx_, 30000000), 30000001);
    ctx_->session().closeAll();
    auto other = makeContext();
    other->globals().user_name = "BERND";
    adjident(*other, 10000001);  // another user: unchanged
    EXPECT_EQ(storedMark("IDENTNR"), 30000001);
    // The stock is empty, so lastid gives 0 and the mark falls all the way to the number passed.
    adjident(*ctx_, 10000001);
    EXPECT_EQ(storedMark("IDENTNR"), 10000001);
}

TEST_F(IdentifiersTest, ALockThatIsNotObtainedHandsOutNothing) {
    ASSERT_EQ(newid(*ctx_, 0), 10000001);
    ctx_->session().closeAll();
    xbase::Session holder;
    xbase::WorkArea& hm = holder.use(inst_.path("daten/HIGHMARK.DBF"));
    hm.goTop();
    ASSERT_TRUE(hm.lockRecord());
    // Shortens the wait for a lock that will not come free.
    ctx_->session().settings().retry = std::chrono::milliseconds(100);
    EXPECT_EQ(newid(*ctx_, 0), std::nullopt);
    // The same failure through the expression function arrives as -1.
    EXPECT_EQ(xbase::Expression::parse("newid(0)").evaluate(ctx_->evalContext()),
              Value::numeric(-1, 0));
    // One report for each of the two attempts.
    EXPECT_EQ(reported_, (std::vector<int>{109, 109}));
    hm.unlockAll();
    EXPECT_EQ(storedMark("IDENTNR"), 10000001);  // nothing written
    EXPECT_EQ(newid(*ctx_, 0), 10000002);        // and nothing stayed locked
}

TEST_F(IdentifiersTest, ADamagedHighMarkTableIsReportedAndKept) {
    const std::string damaged(40, '\x7F');
    inst_.writeFile("daten/HIGHMARK.DBF", damaged);
    // The engine's error on opening the table is caught by guarded and reported once.
    EXPECT_EQ(newid(*ctx_, 0), std::nullopt);
    EXPECT_EQ(reported_.size(), 1u);
    std::ifstream f(inst_.path("daten/HIGHMARK.DBF"), std::ios::binary);
    // Byte for byte the same: the file was neither repaired nor created anew.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), damaged);
}

}  // namespace
}  // namespace portiva
