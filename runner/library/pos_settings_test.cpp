/*
 * Runs `POS_Settings` against tables written to a test installation and compares the globals it
 * leaves behind. The fixture creates the data folder and the branch table; a test adds the cash
 * points it needs. All cases share one context, so the globals are set back before each call.
 */
#include "runner/library/pos_settings.h"

#include <gtest/gtest.h>

#include "runner/core/runner_context.h"
#include "runner/merch/prices.h"
#include "tests/support/installation_tables.h"
#include "tests/support/test_installation.h"

namespace portiva {
namespace {

using samples::Row;
using V = xbase::Value;

// Three blanks stand for no branch and 0 for no group, as the table holds them.
struct CashPoint {
    int number;
    const char* currency;
    const char* stockBranch;
    const char* transferBranch;
    int group;
};

// The texts are expected with the padding of their C(3) fields: "H1" comes back as "H1 ".
struct Expected {
    bool result;
    std::string currency, ladenfil, umbuchfil;
    double group;
    std::string branchList, aux1, aux2;
};

class PosSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunnerOptions o;
        o.baseDirectory = inst.base();
        o.regional = RegionalSettings{};
        o.sessionSequenceFile = inst.path("session.seq");
        context = std::make_unique<RunnerContext>(std::move(o));
        inst.makeDir("DATEN");
        // Group 1 has two branches, so its list shows the separator. Group 2 has only " 12", whose
        // leading blank must survive in the list.
        std::vector<Row> branches;
        for (const auto& [code, name, group, a1, a2] :
             {std::tuple{"001", "Zentrale", 1, "A1", "A2"},
              {"002", "Hafen", 1, "H1", "H2"},
              {" 12", "Markt", 2, "M1", "M2"}}) {
            branches.push_back({{"codnr", V::character(code)},
                                {"codbez", V::character(name)},
                                {"branch_grp", V::numeric(group)},
                                {"auxfil1", V::character(a1)},
                                {"auxfil2", V::character(a2)}});
        }
        samples::writeTable(dir() + "profil.dbf",
                            "codnr C(3), codbez C(30), branch_grp N(3), auxfil1 C(3), auxfil2 C(3)",
                            branches, {{"codnr", "codnr"}});
    }
    // Taken from the runner's own globals, so the tables land where `POS_Settings` looks for them.
    std::string dir() const { return context->globals().datdir; }
    void writeCashPoints(const std::vector<CashPoint>& points) {
        std::vector<Row> rows;
        for (const CashPoint& p : points) {
            rows.push_back({{"kassenr", V::numeric(p.number)},
                            {"currency", V::character(p.currency)},
                            {"lagfil", V::character(p.stockBranch)},
                            {"umbfil", V::character(p.transferBranch)},
                            {"branch_grp", V::numeric(p.group)}});
        }
        // The file name is in capitals while the code asks for "prckasse", so finding the table
        // must not depend on case.
        samples::writeTable(
            dir() + "PRCKASSE.DBF",
            "kassenr N(3), currency C(3), lagfil C(3), umbfil C(3), branch_grp N(3)", rows,
            {{"kassenr", "kassenr"}});
    }

    // Declared before `context`, so the runner is destroyed first, while its installation still
    // exists.
    samples::TestInstallation inst;
    std::unique_ptr<RunnerContext> context;
};

TEST_F(PosSettingsTest, CashPointRecordAndItsBranch) {
    writeCashPoints({{1, "CHF", "001", "002", 2},
                     {2, "EU ", "   ", "   ", 0},
                     {3, "EUR", "   ", "002", 0},
                     {4, "EUR", "   ", "002", 2},
                     {5, "EUR", "   ", "   ", 2},
                     {6, "EUR", "   ", "009", 0}});
    struct Case {
        double cashpoint;
        Expected e;
    };
    // Cash point 3 has no group and takes group 1 from branch 002, hence both branches in its
    // list. For 4, group 2 meets the branch's group 1 and they cancel out, but the auxiliary
    // branches are still read. 5 has a group only, so its list is filled without a branch lookup.
    // Branch 009 of 6 isn't in the table, and 7 has no record, so the values set below must
    // remain.
    const std::vector<Case> cases = {
        {1, {true, "CHF", "001", "002", 2, "", "", ""}},
        {2, {true, "EUR", "   ", "   ", 0, "", "", ""}},
        {3, {true, "EUR", "   ", "002", 1, "'001','002'", "H1 ", "H2 "}},
        {4, {true, "EUR", "   ", "002", 0, "", "H1 ", "H2 "}},
        {5, {true, "EUR", "   ", "   ", 2, "' 12'", "", ""}},
        {6, {true, "EUR", "   ", "009", 0, "", "", ""}},
        {7, {false, "EUR", "", "", 0, "", "", ""}},
    };
    for (const Case& c : cases) {
        // The globals outlive each call. Without this reset, a value left by the case before could
        // pass for a result, above all for cash point 7, which changes nothing.
        RunnerGlobals& g = context->globals();
        g.gccurrency = "EUR";
        g.gccursymbol = Get_CurSymbol("EUR");
        g.ladenfil = g.umbuchfil = g.x_auxfil1 = g.x_auxfil2 = g.gcbranchlst = "";
        g.gnbranchgrp = 0;
        g.cashpointnr = c.cashpoint;
        EXPECT_EQ(POS_Settings(*context), c.e.result) << c.cashpoint;
        EXPECT_EQ(g.gccurrency, c.e.currency) << c.cashpoint;
        EXPECT_EQ(g.ladenfil, c.e.ladenfil) << c.cashpoint;
        EXPECT_EQ(g.umbuchfil, c.e.umbuchfil) << c.cashpoint;
        EXPECT_EQ(g.gnbranchgrp, c.e.group) << c.cashpoint;
        EXPECT_EQ(g.gcbranchlst, c.e.branchList) << c.cashpoint;
        EXPECT_EQ(g.x_auxfil1, c.e.aux1) << c.cashpoint;
        EXPECT_EQ(g.x_auxfil2, c.e.aux2) << c.cashpoint;
        EXPECT_EQ(g.gccursymbol, Get_CurSymbol(c.e.currency)) << c.cashpoint;
        // Neither table was open before the call, so both must be closed again after it.
        EXPECT_EQ(context->session().area("prckasse"), nullptr);
        EXPECT_EQ(context->session().area("profil"), nullptr);
    }
}

// At first the folder has no cash-point table, so the lookup finds nothing. Then the file exists
// but holds plain text, and the failure to read it must come back as false, not as an exception.
TEST_F(PosSettingsTest, WithoutTheTableOrWithADamagedOne) {
    context->globals().cashpointnr = 1;
    EXPECT_FALSE(POS_Settings(*context));
    inst.writeFile("DATEN/prckasse.dbf", "kein DBF");
    EXPECT_FALSE(POS_Settings(*context));
}

}  // namespace
}  // namespace portiva
