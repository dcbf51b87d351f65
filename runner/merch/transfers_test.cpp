/*
 * Checks stock transfers from end to end on table files: the tests write a small stock table, book
 * through FilUmbuch and compare the stock, the two journals and the totals left in session
 * variables. The fixture creates empty journals and a context once per test. writeStock replaces
 * the stock but leaves the journals alone, so journal records add up within a test. Results are
 * read through sessions of their own, so what counts is what reached the files.
 */
#include "runner/merch/stock_transfers.h"

#include <gtest/gtest.h>

#include "runner/core/runner_context.h"
#include "runner/core/table_catalog.h"
#include "runner/merch/merch_functions.h"
#include "tests/support/installation_tables.h"
#include "tests/support/test_installation.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/session/session.h"

namespace portiva {
namespace {

using samples::TestInstallation;
using xbase::Value;

Value T(const std::string& s) {
    return Value::character(s);
}
Value N(double n) {
    return Value::numeric(n, 0);
}
// The dates share one year, so month and day alone decide which entry is older.
JulianDay day(int m, int d) {
    return xbase::julianDayFromCivil(2024, m, d);
}

// One stock record to write. The texts are borrowed pointers, which is fine for the literals used
// here.
struct StockRow {
    const char* ident;
    const char* type;
    const char* branch;
    double quantity;
    JulianDay received;
    // Stored in lsrefnum. Where the entries of a test have different notes, a new target record
    // shows by its note which source it came from.
    double note;
};

const char* kStockFields =
    "identnr C(8), warentyp C(1), filiale C(3), lagermenge N(6,0), eingang D, lsrefnum N(8,0), "
    "artikelnr C(18), vkpreis N(9,2), transfer L";

class TransfersTest : public ::testing::Test {
  protected:
    // The journals have to exist before the first booking, and the functions have to be registered
    // before an expression can call FilUmbuch by name.
    TransfersTest() {
        inst_.makeDir("daten");
        samples::writeTable(data("proxumb.dbf"),
                            "identnr C(8), warentyp C(1), filiale C(3), umbdat D, umbcount N(6,0), "
                            "idmapping C(8), filalt C(3), kassenr N(2,0), xfernumber N(8,0), "
                            "chkoutpers C(10), chkinkasse N(2,0), chkinpers C(10), quelle C(10)",
                            {}, {{"identnr", "identnr"}});
        samples::writeTable(data("massware.dbf"),
                            "identnr C(8), changedate D, changeval N(5,0), reason C(1), "
                            "filiale C(3), transfer L",
                            {}, {{"identnr", "identnr"}});
        RunnerOptions o;
        o.baseDirectory = inst_.base();
        o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
        o.sessionSequenceFile = inst_.path("seq");
        ctx_ = std::make_unique<RunnerContext>(std::move(o));
        ctx_->globals().datdir = inst_.path("daten/");
        registerMerchFunctions(ctx_->functions(), *ctx_);
        // None of the tests expects -1, so a total still at -1 was not written by the transfer.
        // Creating the variables here also lets out() dereference the lookup before any transfer
        // has run.
        ctx_->session().setVariable("ntotalsrccnt", N(-1));
        ctx_->session().setVariable("ntotalxfercnt", N(-1));
    }
    std::string data(const char* name) { return inst_.path(std::string("daten/") + name); }

    void writeStock(const std::vector<StockRow>& rows) {
        // Closes the tables before the file is written anew. This also drops the record position
        // an earlier transfer left in prolag, which could otherwise decide the candidates of the
        // next one.
        ctx_->session().closeAll();
        std::vector<samples::Row> out;
        // The transfer flag is written as true in every record, so that records the transfer adds,
        // which carry false, can be told from records it merely changed.
        for (const StockRow& r : rows)
            out.push_back({{"identnr", T(r.ident)},
                           {"warentyp", T(r.type)},
                           {"filiale", T(r.branch)},
                           {"lagermenge", N(r.quantity)},
                           {"eingang", Value::date(r.received)},
                           {"lsrefnum", N(r.note)},
                           {"artikelnr", T("A-7")},
                           {"transfer", Value::logical(true)}});
        samples::writeTable(data("prolag.dbf"), kStockFields, out, {{"identnr", "identnr"}});
    }

    // (branch, quantity, note, transfer flag) of every stock record, in record order.
    std::vector<std::tuple<std::string, double, double, bool>> stock() {
        // A separate read-only session sees the stored records and leaves the position in the
        // session under test where it was.
        xbase::Session s;
        xbase::WorkArea& a = s.use(data("prolag.dbf"), "stock", xbase::Access::ReadOnly);
        std::vector<std::tuple<std::string, double, double, bool>> out;
        for (a.goTop(); !a.eof(); a.skip())
            out.emplace_back(a.value("filiale").text(), a.value("lagermenge").asDouble(),
                             a.value("lsrefnum").asDouble(), a.value("transfer").logical());
        return out;
    }
    // (identifier, quantity, mapping) of the transfer journal; (identifier, change, branch) of
    // the quantity journal.
    std::vector<std::tuple<std::string, double, std::string>> journal(const char* table,
                                                                      const char* qty,
                                                                      const char* third) {
        // The quantity and the third column are chosen by name, so one loop serves both journals.
        // A blank type comes back as one blank, not as an empty text.
        xbase::Session s;
        xbase::WorkArea& a = s.use(data(table), "journal", xbase::Access::ReadOnly);
        std::vector<std::tuple<std::string, double, std::string>> out;
        for (a.goTop(); !a.eof(); a.skip())
            out.emplace_back(a.value("identnr").text(), a.value(qty).asDouble(),
                             a.value(third).text());
        return out;
    }
    double out(const char* name) { return ctx_->session().variable(name)->asDouble(); }

    // Moves from branch 001 to 002. The same day serves as the date of the transfer and as today.
    TransferResult transfer(const char* ident, double quantity, const char* newIdent = "") {
        Transfer t;
        t.identnr = ident;
        t.from = "001";
        t.to = "002";
        t.quantity = quantity;
        t.newIdent = newIdent;
        t.date = day(4, 1);
        return FilUmbuch(*ctx_, t, day(4, 1));
    }

    // Declared before ctx_ and so destroyed after it: the installation is still there while the
    // context closes down.
    TestInstallation inst_;
    std::unique_ptr<RunnerContext> ctx_;
};

TEST_F(TransfersTest, NothingAndSinglePieces) {
    writeStock({{"10000001", " ", "001", 1, day(1, 5), 7}});
    EXPECT_TRUE(transfer("10000001", 0).booked);  // nothing booked
    EXPECT_EQ(std::get<0>(stock()[0]), "001");
    EXPECT_FALSE(transfer("10000001", 1, "10000002").booked);  // not under a new identifier
    EXPECT_EQ(std::get<0>(stock()[0]), "001");

    // The single piece moves by a change of branch in its own record, so there is still one
    // record. No quantity changes, which is why the quantity journal stays empty.
    const TransferResult r = transfer("10000001", 1);
    EXPECT_TRUE(r.booked);
    EXPECT_EQ(stock().size(), 1u);
    EXPECT_EQ(std::get<0>(stock()[0]), "002");
    EXPECT_TRUE(std::get<3>(stock()[0]));  // a changed record keeps its flag
    EXPECT_EQ(out("ntotalsrccnt"), 1);
    EXPECT_EQ(out("ntotalxfercnt"), 1);
    EXPECT_EQ(journal("proxumb.dbf", "umbcount", "warentyp"),
              (std::vector<std::tuple<std::string, double, std::string>>{{"10000001", 1, " "}}));
    EXPECT_TRUE(journal("massware.dbf", "changeval", "filiale").empty());
    EXPECT_FALSE(transfer("10000009", 1).booked);  // no candidate
}

TEST_F(TransfersTest, QuantityFromTheOldestEntriesFirst) {
    // The entries sum to 3 + 5 - 2 = 6. January is the oldest but negative, so nothing is taken
    // from it and the taking starts with February.
    const std::vector<StockRow> rows = {{"20000001", "M", "001", 3, day(3, 1), 30},
                                        {"20000001", "M", "001", 5, day(2, 1), 20},
                                        {"20000001", "M", "001", -2, day(1, 1), 10}};
    writeStock(rows);
    TransferResult r = transfer("20000001", 6);
    EXPECT_TRUE(r.booked);
    EXPECT_EQ(r.sourceTotal, 6);
    EXPECT_EQ(r.moved, 6);
    EXPECT_EQ(out("ntotalxfercnt"), 6);
    auto s = stock();
    // Three source records and one new record for each source that was taken from, in the order of
    // taking. Each new record carries the note of its source and a cleared transfer flag, while
    // the journal gets one record for the whole 6.
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(std::get<1>(s[0]), 2);  // March: 1 taken
    EXPECT_EQ(std::get<1>(s[1]), 0);  // February: 5 taken
    EXPECT_EQ(s[3], std::make_tuple(std::string("002"), 5.0, 20.0, false));
    EXPECT_EQ(s[4], std::make_tuple(std::string("002"), 1.0, 30.0, false));
    EXPECT_EQ(journal("proxumb.dbf", "umbcount", "warentyp"),
              (std::vector<std::tuple<std::string, double, std::string>>{{"20000001", 6, "M"}}));

    // 10 is more than the positive entries hold: 5 come from February, 3 from March, and the
    // remaining 2 go to February again, which ends at -2.
    writeStock(rows);
    r = transfer("20000001", 10);
    EXPECT_EQ(r.moved, 10);
    s = stock();
    EXPECT_EQ(std::get<1>(s[0]), 0);   // March: 3
    EXPECT_EQ(std::get<1>(s[1]), -2);  // February: 5 and the remaining 2
    // Only the sum at the target is checked, so the test does not depend on how the 10 pieces are
    // spread over records.
    double atTarget = 0;
    for (const auto& e : s)
        if (std::get<0>(e) == "002") atTarget += std::get<1>(e);
    EXPECT_EQ(atTarget, 10);
}

TEST_F(TransfersTest, ATableTheCallerPositionedGivesOneCandidate) {
    writeStock(
        {{"20000002", "M", "001", 3, day(3, 1), 30}, {"20000002", "M", "001", 5, day(2, 1), 20}});
    TableCatalog catalog(ctx_->session(), ctx_->globals());
    // The position set here makes record 1 the one candidate, so its 3 pieces fall to 1 although
    // the February entry is older.
    catalog.open("prolag").goTo(1);
    EXPECT_EQ(transfer("20000002", 2).moved, 2);
    EXPECT_EQ(std::get<1>(stock()[0]), 1);  // from the record it stood on, not the oldest
    EXPECT_EQ(std::get<1>(stock()[1]), 5);
    // After the first move 1 and 5 pieces are left at branch 001, exactly the 6 asked for.
    Transfer all;
    all.identnr = "20000002";
    all.from = "001";
    all.to = "003";
    all.quantity = 6;
    all.options = 1;  // all entries although it stands on one
    EXPECT_EQ(FilUmbuch(*ctx_, all, day(4, 1)).moved, 6);
}

TEST_F(TransfersTest, LimitsOfTheTargetAndTheSource) {
    writeStock({{"30000001", "M", "001", 50, day(1, 1), 5},
                {"30000001", "M", "002", 99998, day(1, 1), 5}});
    // The target holds 99998 and takes one more up to the limit of 99999. So 1 of the 5 pieces
    // moves, and the source loses just that one, not 5.
    const TransferResult r = transfer("30000001", 5);
    EXPECT_EQ(r.moved, 1);
    EXPECT_EQ(std::get<1>(stock()[0]), 49);
    EXPECT_EQ(std::get<1>(stock()[1]), 99999);

    writeStock({{"30000002", "M", "001", -1500, day(1, 1), 5}});
    // An entry at -1500 still counts towards the source total, but nothing may be taken from it
    // and the record stays unchanged.
    const TransferResult low = transfer("30000002", 5);
    EXPECT_FALSE(low.booked);
    EXPECT_EQ(out("ntotalsrccnt"), -1500);
    EXPECT_EQ(std::get<1>(stock()[0]), -1500);

    // At -9999 the entry does not even count: the total is 0, where the entry at -1500 gave its
    // own quantity.
    writeStock({{"30000003", "M", "001", -9999, day(1, 1), 5}});
    EXPECT_FALSE(transfer("30000003", 5).booked);  // no longer a candidate
    EXPECT_EQ(out("ntotalsrccnt"), 0);
}

TEST_F(TransfersTest, NewIdentifierAndSummedJournal) {
    writeStock({{"40000001", "M", "001", 8, day(1, 1), 5}});
    // With type M a new identifier is accepted, while the first test shows it refused for an entry
    // of blank type.
    EXPECT_TRUE(transfer("40000001", 3, "40000009").booked);
    const auto s = stock();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(
        journal("proxumb.dbf", "umbcount", "idmapping"),
        (std::vector<std::tuple<std::string, double, std::string>>{{"40000001", 3, "40000009"}}));
    // A change of identifier writes a pair to the quantity journal: minus 3 for the old identifier
    // at the source, plus 3 for the new one at the target.
    EXPECT_EQ(journal("massware.dbf", "changeval", "filiale"),
              (std::vector<std::tuple<std::string, double, std::string>>{{"40000001", -3, "001"},
                                                                         {"40000009", 3, "002"}}));
    // Same day, branches and identifiers as before, so the existing journal records are raised to
    // 3 + 2 = 5 and no second one is added.
    EXPECT_TRUE(transfer("40000001", 2, "40000009").booked);
    EXPECT_EQ(journal("proxumb.dbf", "umbcount", "idmapping").size(), 1u);
    EXPECT_EQ(std::get<1>(journal("proxumb.dbf", "umbcount", "idmapping")[0]), 5);
    EXPECT_EQ(std::get<1>(journal("massware.dbf", "changeval", "filiale")[1]), 5);
    EXPECT_EQ(std::get<1>(stock()[1]), 5);  // the second move raised the target entry
}

TEST_F(TransfersTest, ABlockedStepStoresNothingAndTheEarlierStaysBooked) {
    writeStock(
        {{"50000001", "M", "001", 3, day(3, 1), 30}, {"50000001", "M", "001", 5, day(2, 1), 20}});
    // A second session plays another user who holds a record of the same file.
    xbase::Session other;
    xbase::WorkArea& holder = other.use(data("prolag.dbf"));
    ASSERT_TRUE(holder.lockRecord(1));  // the March entry, the second step
    // Set before the transfer so that the attempt on the locked record gives up soon.
    ctx_->session().settings().retry = std::chrono::milliseconds(100);
    // 7 pieces need 5 from February and then 2 from March. The second step fails as a whole: March
    // keeps its 3 pieces and no target record appears for it.
    const TransferResult r = transfer("50000001", 7);
    EXPECT_TRUE(r.booked);
    EXPECT_EQ(r.moved, 5);  // February only
    EXPECT_EQ(out("ntotalxfercnt"), 5);
    const auto s = stock();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(std::get<1>(s[0]), 3);
    EXPECT_EQ(std::get<1>(s[1]), 0);
    EXPECT_EQ(s[2], std::make_tuple(std::string("002"), 5.0, 20.0, false));
    EXPECT_EQ(std::get<1>(journal("proxumb.dbf", "umbcount", "warentyp")[0]), 5);
    holder.unlockAll();
    // Nothing stayed locked by the transfer.
    xbase::WorkArea& check = other.use(data("prolag.dbf"), "again");
    // Record 2 is the February entry, which the transfer changed and so had reason to lock.
    EXPECT_TRUE(check.lockRecord(2));
}

TEST_F(TransfersTest, ThroughExpressionsAndTheWorkDatabase) {
    writeStock({{"60000001", "M", "001", 4, day(1, 1), 5}});
    // The nine arguments left out take the defaults of the registered function.
    const Value booked = xbase::Expression::parse("FilUmbuch('60000001', '001', '002', 2)")
                             .evaluate(ctx_->evalContext());
    EXPECT_EQ(booked, Value::logical(true));
    EXPECT_EQ(out("ntotalxfercnt"), 2);
    // The transfer leaves prolag selected as the current area.
    EXPECT_EQ(ctx_->session().currentNumber(), ctx_->session().area("prolag")->number());
    // 12000 is stored as 9999 although the N(5,0) column has room for it, so the limit comes from
    // mw_entry and not from the field width.
    mw_entry(*ctx_, "60000001", day(4, 2), 12000, "N");
    EXPECT_EQ(std::get<1>(journal("massware.dbf", "changeval", "filiale").back()), 9999);

    inst_.makeDir("tmp");
    ctx_->globals().tmpdir = inst_.path("tmp/");
    ctx_->globals().gc_session = "S42";
    // The second call finds the work database already opened by the first and must succeed as
    // well. Without a session name the call reports failure.
    EXPECT_TRUE(OpenTmpDBC(*ctx_));
    EXPECT_TRUE(OpenTmpDBC(*ctx_));
    ctx_->globals().gc_session.clear();
    EXPECT_FALSE(OpenTmpDBC(*ctx_));
}

}  // namespace
}  // namespace portiva
