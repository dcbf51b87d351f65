// Branch transfers from several processes on one installation: 8 processes move 20 quantity
// articles between 5 branches at random. Afterwards the stock of every identifier is what it
// was (transfers only move it), the transfer journal adds up to what the bookings reported,
// and the table checker finds every table and tag whole. Once more with one process killed
// in the middle: everything it reported stays true, at most its step in progress is missing.
// And with 4 more processes booking new articles onto the same delivery notes meanwhile: no
// identifier is handed out twice and every note's `anzahl` equals its stock entries.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "runner/core/runner_context.h"
#include "runner/merch/new_ware.h"
#include "runner/merch/stock_transfers.h"
#include "tests/e2e/xbase/child_process.h"
#include "tests/support/installation_tables.h"
#include "tests/support/test_installation.h"
#include "xbase/session/session.h"

namespace portiva {
namespace {

using samples::TestInstallation;
using xbase::Value;
using xbase::testing::spawn;
using xbase::testing::waitFor;

constexpr int kIdentifiers = 20, kBranches = 5, kStart = 1000, kMaxStep = 5;

std::string ident(int i) {
    return std::to_string(30000000 + i);
}
std::string branch(int b) {
    return "00" + std::to_string(b + 1);
}

class TransferProcessesTest : public ::testing::Test {
  protected:
    TransferProcessesTest() {
        inst_.makeDir("daten");
        std::vector<samples::Row> rows;
        for (int i = 0; i < kIdentifiers; ++i)
            for (int b = 0; b < kBranches; ++b)
                rows.push_back({{"identnr", Value::character(ident(i))},
                                {"warentyp", Value::character("M")},
                                {"filiale", Value::character(branch(b))},
                                {"lagermenge", Value::numeric(kStart, 0)},
                                {"eingang", Value::date(xbase::julianDayFromCivil(2024, 1, 1))},
                                {"lsrefnum", Value::numeric(b + 1, 0)}});
        samples::writeTable(data("prolag.dbf"),
                            "identnr C(8), warentyp C(1), filiale C(3), lagermenge N(6,0), "
                            "eingang D, lsrefnum N(8,0), lieferant C(3), warengr C(3), "
                            "kollektion C(2), farbe C(3), groesse C(9), artikelnr C(18), "
                            "ekpreis N(8,2), vkpreis N(8,2), redvkpreis N(8,2), eancode C(13), "
                            "status C(1), transfer L",
                            rows, {{"identnr", "identnr"}, {"filiale", "filiale+identnr"}});
        samples::writeTable(data("proxumb.dbf"),
                            "identnr C(8), warentyp C(1), filiale C(3), umbdat D, umbcount N(6,0), "
                            "idmapping C(8), filalt C(3), kassenr N(2,0), xfernumber N(8,0), "
                            "chkoutpers C(10), chkinkasse N(2,0), chkinpers C(10)",
                            {}, {{"identnr", "identnr"}});
    }
    std::string data(const char* name) { return inst_.path(std::string("daten/") + name); }

    // The runner context of one participating process on the installation.
    std::unique_ptr<RunnerContext> participantContext() const {
        RunnerOptions o;
        o.baseDirectory = inst_.base();
        o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
        o.sessionSequenceFile = inst_.path("seq");
        auto ctx = std::make_unique<RunnerContext>(std::move(o));
        ctx->globals().datdir = inst_.path("daten/");
        return ctx;
    }

    // Each process books `operations` transfers and writes "identifier moved" per booking.
    pid_t participant(int p, int operations) {
        return spawn([this, p, operations] {
            const auto context = participantContext();
            RunnerContext& ctx = *context;
            std::mt19937 rng(static_cast<unsigned>(p) * 7919u + 1);
            std::ofstream log(inst_.path("booked" + std::to_string(p)));
            for (int n = 0; n < operations; ++n) {
                Transfer t;
                t.identnr = ident(static_cast<int>(rng() % kIdentifiers));
                const int from = static_cast<int>(rng() % kBranches);
                t.from = branch(from);
                t.to = branch((from + 1 + static_cast<int>(rng() % (kBranches - 1))) % kBranches);
                t.quantity = 1 + rng() % kMaxStep;
                t.cashpoint = p;
                t.date = xbase::julianDayFromCivil(2024, 4, 1);
                const TransferResult r = FilUmbuch(ctx, t, t.date);
                if (r.booked) log << t.identnr << " " << r.moved << "\n" << std::flush;
            }
        });
    }

    // The tables of the new article booking; the stock entries above came with the notes 1..5.
    void writeBookingTables() {
        std::vector<samples::Row> notes;
        for (int b = 0; b < kBranches; ++b)
            notes.push_back({{"refnum", Value::numeric(b + 1, 0)},
                             {"lsnummer", Value::character("START")},
                             {"anzahl", Value::numeric(kIdentifiers * kStart, 0)}});
        samples::writeTable(data("liefschn.dbf"),
                            "refnum N(8,0), lieferant C(3), filiale C(3), lsnummer C(15), "
                            "lsdatum D, ordernr N(8,0), eingang D, anzahl N(8,0), "
                            "eksumme N(11,2), vonident C(8), bisident C(8), lsquelle C(10), "
                            "transnum N(8,0), rgrefnum N(8,0), rgnummer C(15), transfer L",
                            notes, {{"refnum", "refnum"}});
        samples::writeTable(data("artikel.dbf"),
                            "artikelnr C(18), warentyp C(1), lieferant C(3), warengr C(3), "
                            "farbe C(3), grschl C(2), eancode C(13), bezeichng C(35), mehrfach L, "
                            "nosart L, created D, transfer L",
                            {},
                            {{"ARTIKELNR", "artikelnr"}, {"LWART", "lieferant+warengr+artikelnr"}});
        samples::writeTable(data("identref.dbf"),
                            "identnr C(8), warentyp C(1), lagermenge N(6,0), filiale C(3), "
                            "lsrefnum N(8,0), status C(1)",
                            {}, {{"identnr", "identnr"}});
        samples::writeTable(data("massware.dbf"),
                            "identnr C(8), changedate D, changeval N(5,0), reason C(1), "
                            "filiale C(3), transfer L",
                            {}, {{"identnr", "identnr"}});
    }

    // Each process books `operations` new articles (single pieces and quantity articles of two
    // suppliers in three sizes, for the five branches, on three note numbers) and writes the
    // quantity each call added to `qnty`.
    pid_t newWareParticipant(int p, int operations) {
        return spawn([this, p, operations] {
            const auto context = participantContext();
            RunnerContext& ctx = *context;
            std::mt19937 rng(static_cast<unsigned>(p) * 104729u + 3);
            std::ofstream log(inst_.path("ware" + std::to_string(p)));
            cNewWare w(ctx);
            for (int n = 0; n < operations; ++n) {
                WareData d;
                d.lieferant = "L0" + std::to_string(rng() % 2);
                d.warengr = "  5";
                d.farbe = "010";
                d.artikelnr = "ART-" + std::to_string(rng() % 4);
                d.warentyp = rng() % 2 ? "M" : " ";
                d.filiale = branch(static_cast<int>(rng() % kBranches));
                d.eingang = d.lsdat = xbase::julianDayFromCivil(2024, 4, 1);
                d.lsnum = "LS-" + std::to_string(rng() % 3);
                w.Set_Data(d);
                IdentBooking b;
                b.quantity = 1 + rng() % 3;
                b.size = "01  3" + std::to_string(rng() % 3);
                b.ekpreis = 10;
                const double before = w.qnty;
                w.Set_Ident(b);
                log << w.qnty - before << "\n" << std::flush;
            }
        });
    }

    std::map<std::string, double> sums(const char* table, const char* field) {
        xbase::Session s;
        xbase::WorkArea& a = s.use(data(table), "t", xbase::Access::ReadOnly);
        std::map<std::string, double> out;
        for (a.goTop(); !a.eof(); a.skip())
            out[a.value("identnr").text()] += a.value(field).asDouble();
        return out;
    }
    std::map<std::string, double> reported(int processes) {
        std::map<std::string, double> out;
        for (int p = 0; p < processes; ++p) {
            std::ifstream in(inst_.path("booked" + std::to_string(p)));
            std::string id;
            double moved = 0;
            while (in >> id >> moved)
                out[id] += moved;
        }
        return out;
    }
    void expectBookingsWhole(int bookers, double missing, bool afterKill);
    int xbaseTool(const std::string& command, const char* table, std::string& output) {
        const std::string cmd = std::string(BUILD_BIN_DIR) + "/xbase " + command + " " +
                                data(table) + " > " + inst_.path("check.txt") + " 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream report(inst_.path("check.txt"));
        output.assign(std::istreambuf_iterator<char>(report), {});
        return status;
    }
    // Every table and tag checks whole. A participant killed between a record and its keys
    // leaves that update marked in the index; the next program to open the table for writing
    // completes it, so after a kill each table is opened once for writing before the check.
    void expectTablesWhole(std::vector<const char*> tables = {"prolag.dbf", "proxumb.dbf"},
                           bool afterKill = false) {
        for (const char* table : tables) {
            if (afterKill) {
                xbase::Session s;
                s.use(data(table), "t", xbase::Access::Shared);
            }
            std::string found;
            EXPECT_EQ(xbaseTool("check", table, found), 0) << table << "\n" << found;
        }
    }

    TestInstallation inst_;
};

TEST_F(TransferProcessesTest, EightProcessesMoveStockWithoutLosingAny) {
    constexpr int kProcesses = 8, kOperations = 150;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p)
        children.push_back(participant(p, kOperations));
    for (pid_t c : children)
        ASSERT_EQ(waitFor(c), 0);
    const auto stock = sums("prolag.dbf", "lagermenge");
    ASSERT_EQ(stock.size(), static_cast<std::size_t>(kIdentifiers));
    for (const auto& [id, total] : stock)
        EXPECT_EQ(total, kBranches * kStart) << id;
    const auto journal = sums("proxumb.dbf", "umbcount");
    const auto booked = reported(kProcesses);
    EXPECT_FALSE(booked.empty());
    EXPECT_EQ(journal, booked);
    expectTablesWhole();
}

TEST_F(TransferProcessesTest, AKilledParticipantLosesAtMostItsStepInProgress) {
    constexpr int kProcesses = 4, kOperations = 400;
    std::vector<pid_t> children;
    // Participant 1 books until it is killed; the others a fixed number of transfers.
    for (int p = 0; p < kProcesses; ++p)
        children.push_back(participant(p, p == 1 ? 1'000'000'000 : kOperations));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ::kill(children[1], SIGKILL);
    for (std::size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(waitFor(children[i]), i == 1 ? 128 + SIGKILL : 0);
    double deviation = 0;
    for (const auto& [id, total] : sums("prolag.dbf", "lagermenge"))
        deviation += std::abs(total - kBranches * kStart);
    EXPECT_LE(deviation, kMaxStep);
    const auto journal = sums("proxumb.dbf", "umbcount");
    for (const auto& [id, moved] : reported(kProcesses)) {
        const auto it = journal.find(id);
        ASSERT_NE(it, journal.end()) << id;
        EXPECT_GE(it->second, moved) << id;  // the killed one may have booked without reporting
        EXPECT_LE(it->second, moved + kMaxStep) << id;
    }
    expectTablesWhole({"prolag.dbf", "proxumb.dbf"}, true);
}

// After bookings of new articles: no identifier handed out twice (a single piece's only once,
// a quantity article's for one article and size), and every note's `anzahl` equals its stock
// entries and the bookings' reports, within `missing` pieces of a step that was cut short.
void TransferProcessesTest::expectBookingsWhole(int bookers, double missing, bool afterKill) {
    xbase::Session s;
    xbase::WorkArea& a = s.use(data("prolag.dbf"), "t", xbase::Access::ReadOnly);
    std::map<double, double> perNote;
    std::set<std::string> pieces;
    std::map<std::string, std::string> articleOf;  // quantity identifier → article and size
    for (a.goTop(); !a.eof(); a.skip()) {
        const std::string id = a.value("identnr").text();
        perNote[a.value("lsrefnum").asDouble()] += a.value("lagermenge").asDouble();
        if (id < "30000020") continue;
        const std::string article = a.value("lieferant").text() + a.value("artikelnr").text() +
                                    a.value("groesse").text() + a.value("warentyp").text();
        if (a.value("warentyp").text() == " ") {
            EXPECT_TRUE(pieces.insert(id).second) << id << " twice";
            EXPECT_FALSE(articleOf.count(id)) << id;
        } else {
            EXPECT_FALSE(pieces.count(id)) << id;
            const auto [it, fresh] = articleOf.emplace(id, article);
            EXPECT_EQ(it->second, article) << id << " for two articles";
        }
    }
    double booked = 0;
    for (int p = 0; p < bookers; ++p) {
        std::ifstream in(inst_.path("ware" + std::to_string(p)));
        for (double q; in >> q;)
            booked += q;
    }
    EXPECT_GT(booked, 0);
    xbase::WorkArea& notes = s.use(data("liefschn.dbf"), "n", xbase::Access::ReadOnly);
    double onNotes = 0, deviation = 0;
    for (notes.goTop(); !notes.eof(); notes.skip()) {
        const double refnum = notes.value("refnum").asDouble();
        deviation += std::abs(notes.value("anzahl").asDouble() - perNote[refnum]);
        if (refnum > kBranches) onNotes += notes.value("anzahl").asDouble();
    }
    EXPECT_LE(deviation, missing);
    EXPECT_GE(onNotes, booked);  // the killed one may have booked without reporting
    EXPECT_LE(onNotes, booked + missing);
    s.closeAll();
    expectTablesWhole({"prolag.dbf", "proxumb.dbf", "artikel.dbf", "liefschn.dbf", "identref.dbf",
                       "massware.dbf", "HIGHMARK.DBF"},
                      afterKill);
}

TEST_F(TransferProcessesTest, NewArticlesAreBookedOntoTheSameNotesMeanwhile) {
    writeBookingTables();
    constexpr int kTransfers = 8, kBookers = 4, kOperations = 150;
    std::vector<pid_t> children;
    for (int p = 0; p < kTransfers; ++p)
        children.push_back(participant(p, kOperations));
    for (int p = 0; p < kBookers; ++p)
        children.push_back(newWareParticipant(p, kOperations));
    for (pid_t c : children)
        ASSERT_EQ(waitFor(c), 0);
    // The transfers moved the old stock only.
    const auto stock = sums("prolag.dbf", "lagermenge");
    for (int i = 0; i < kIdentifiers; ++i)
        EXPECT_EQ(stock.at(ident(i)), kBranches * kStart) << ident(i);
    EXPECT_EQ(sums("proxumb.dbf", "umbcount"), reported(kTransfers));
    expectBookingsWhole(kBookers, 0, false);
}

TEST_F(TransferProcessesTest, AKilledBookerLosesAtMostItsBookingInProgress) {
    writeBookingTables();
    constexpr int kBookers = 4, kOperations = 150;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p)
        children.push_back(participant(p, kOperations));
    // Booker 1 books until it is killed.
    for (int p = 0; p < kBookers; ++p)
        children.push_back(newWareParticipant(p, p == 1 ? 1'000'000'000 : kOperations));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(children[3], SIGKILL);
    for (std::size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(waitFor(children[i]), i == 3 ? 128 + SIGKILL : 0);
    expectBookingsWhole(kBookers, 3, true);  // a booking is at most 3 pieces
}

}  // namespace
}  // namespace portiva
