// Groups, EDI translation, preferences, saving with retry, format messages and stocktaking on
// an installation folder made by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "runner/core/runner_context.h"
#include "runner/core/table_catalog.h"
#include "runner/merch/branch_groups.h"
#include "runner/merch/edi_articles.h"
#include "runner/merch/merch_functions.h"
#include "runner/merch/office_tables.h"
#include "runner/util/recording_user_interface.h"
#include "tests/support/installation_tables.h"
#include "tests/support/test_installation.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {
namespace {

using samples::TestInstallation;
using xbase::Value;

Value T(const char* s) {
    return Value::character(s);
}
Value N(double n) {
    return Value::numeric(n);
}

// Every test gets a fresh installation folder with daten and system subfolders, and a context
// whose globals point at them. Members are destroyed in reverse order, so ctx_ goes before inst_,
// whose paths it works on.
class OfficeTablesTest : public ::testing::Test {
  protected:
    OfficeTablesTest() {
        inst_.makeDir("daten");
        inst_.makeDir("system");
        RunnerOptions o;
        o.baseDirectory = inst_.base();
        o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
        o.sessionSequenceFile = inst_.path("seq");
        auto ui = std::make_unique<RecordingUserInterface>();
        // The context takes ownership of the interface in the next step. The plain pointer is kept
        // so that tests can queue answers and read recorded calls; it is valid only as long as
        // ctx_ lives.
        ui_ = ui.get();
        o.ui = std::move(ui);
        ctx_ = std::make_unique<RunnerContext>(std::move(o));
        ctx_->globals().datdir = inst_.path("daten/");
        ctx_->globals().sysdir = inst_.path("system/");
        registerMerchFunctions(ctx_->functions(), *ctx_);
    }
    // Tables written through this path land in the folder that datdir names, which is why the
    // catalog finds them by bare name.
    std::string data(const char* name) { return inst_.path(std::string("daten/") + name); }

    TestInstallation inst_;
    RecordingUserInterface* ui_ = nullptr;
    std::unique_ptr<RunnerContext> ctx_;
};

// The records are written out of order on purpose: the expected lists come back sorted by code,
// with branch codes quoted and still padded to 3, and cash points as two digits without quotes.
// The last argument names what to leave out, branch 7 or cash point 3.
TEST_F(OfficeTablesTest, BranchAndCashPointGroups) {
    samples::writeTable(data("profil.dbf"), "codnr C(3), codbez C(30), branch_grp N(3)",
                        {{{"codnr", T(" 12")}, {"branch_grp", N(4)}},
                         {{"codnr", T("  3")}, {"branch_grp", N(4)}},
                         {{"codnr", T("  7")}, {"branch_grp", N(4)}},
                         {{"codnr", T("  9")}, {"branch_grp", N(5)}}},
                        {{"codnr", "codnr"}});
    samples::writeTable(data("prckasse.dbf"), "kassenr N(2), codbez C(20), branch_grp N(3)",
                        {{{"kassenr", N(3)}, {"branch_grp", N(4)}},
                         {{"kassenr", N(1)}, {"branch_grp", N(4)}},
                         {{"kassenr", N(12)}, {"branch_grp", N(4)}}},
                        {{"KASSENR", "kassenr"}});
    TableCatalog catalog(ctx_->session(), ctx_->globals());
    // Record 4 belongs to group 5, so a search for group 4 that moved the caller's position would
    // show up in the recno check below.
    catalog.open("profil").goTo(4);  // the caller's own view stays where it is
    EXPECT_EQ(GrpBranches(*ctx_, 4, {"  7"}), "'  3',' 12'");
    EXPECT_EQ(GrpBranches(*ctx_, 4), "'  3','  7',' 12'");
    // No record carries group 6, and group 0 gives an empty list as well.
    EXPECT_EQ(GrpBranches(*ctx_, 6), "");
    EXPECT_EQ(GrpBranches(*ctx_, 0), "");
    EXPECT_EQ(ctx_->session().area("profil")->recno(), 4u);
    EXPECT_EQ(GrpCashpoints(*ctx_, 4, 3), "01,12");
    EXPECT_EQ(GrpCashpoints(*ctx_, 4), "01,03,12");
}

// The two suppliers differ only in farbsuffix, 6 against 3. The four characters of 4711 fit within
// 6 but not within 3, so the second argument is appended for L01 and left off for L02.
TEST_F(OfficeTablesTest, EdiTranslation) {
    samples::writeTable(data("edi_fact.dbf"), "taldorlie C(3), farbsuffix N(2)",
                        {{{"taldorlie", T("L01")}, {"farbsuffix", N(6)}},
                         {{"taldorlie", T("L02")}, {"farbsuffix", N(3)}}},
                        {{"taldorlie", "taldorlie"}});
    samples::writeTable(data("prolief.dbf"), "codnr C(3), codbez C(30)",
                        {{{"codnr", T("L01")}}, {{"codnr", T("L02")}}}, {{"codnr", "codnr"}});
    TableCatalog catalog(ctx_->session(), ctx_->globals());
    xbase::WorkArea& edi = catalog.open("edi_fact");
    catalog.open("prolief", TableOpen::lookup("codnr"));
    EXPECT_EQ(EDI_XLate_Art(*ctx_, "4711", "12", "", "L01"), "4711-12");
    EXPECT_EQ(EDI_XLate_Art(*ctx_, "4711", "12", "", "L02"), "4711");  // longer than the suffix
    // A lone "-" counts as no value, so nothing is appended.
    EXPECT_EQ(EDI_XLate_Art(*ctx_, "4711", "-", "", "L01"), "4711");
    // A filled third argument replaces the whole translation, although L01 would otherwise give
    // 4711-12.
    EXPECT_EQ(EDI_XLate_Art(*ctx_, "4711", "12", "OWN", "L01"), "OWN");
    // With the earlier texts empty the seventh argument is taken; the next check empties that one
    // too and falls through to the eighth.
    EXPECT_EQ(EDI_XLate_Bez(*ctx_, "4711", "", "", "L01", "", "Hemd", "Oberteile"), "Hemd");
    EXPECT_EQ(EDI_XLate_Bez(*ctx_, "4711", "", "", "L01", "", "", "Oberteile"), "Oberteile");
    // Leaves the first record, so that the recno check proves the search for a single supplier
    // puts the position back.
    edi.goTo(2);
    EXPECT_EQ(EDI_UniqueSuppl(*ctx_), "");  // two suppliers
    EXPECT_EQ(edi.recno(), 2u);
}

TEST_F(OfficeTablesTest, PreferencesCreatedAndRead) {
    // The first call has two results: it returns false because there is no start2 record, and it
    // leaves a new table in the system folder.
    EXPECT_FALSE(getpref(*ctx_, "start2"));  // created, empty
    EXPECT_TRUE(ctx_->session().fileSystem().findNoCase(inst_.path("system/propref.dbf")));
    // The table must not be open in this session while the script replaces the file.
    ctx_->session().closeAll();

    // A preferences table written by another program.
    const std::string script =
        "import dbf\n"
        "t = dbf.Table('" +
        inst_.path("system/propref.dbf") +
        "', 'prefitem C(10); pref1 C(10); pref2 C(10); pref3 C(10); pref4 C(10); pref5 C(10);"
        " pref6 C(10); pref7 L; pref8 L; pref9 L; pref10 L; pref11 L; pref12 L; pref13 C(1);"
        " pref14 C(1); pref15 C(64)', dbf_type='db3', codepage='cp1252')\n"
        "t.open(dbf.READ_WRITE)\n"
        "t.append({'prefitem': 'start2', 'pref4': '7.7', 'pref6': 'CHE', 'pref9': True})\n"
        "t.close()\n";
    inst_.writeFile("pref.py", script);
    // Needs Python 3 at this path with its dbf module. A failed script stops the test here, since
    // everything below reads the table it writes.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + inst_.path("pref.py")).c_str()), 0);
    applyStartPreferences(*ctx_);
    // pref4 is a character field, so the text 7.7 has to be converted to a number. Likewise CHE in
    // pref6 is cut to the two letters CH, and pref9 switches on VAT by product group.
    EXPECT_DOUBLE_EQ(ctx_->globals().defaultvat, 7.7);
    EXPECT_EQ(ctx_->globals().gc_country, "CH");
    EXPECT_TRUE(ctx_->globals().gl_prodvat);
    // Applying the start preferences closes the table again, whereas getpref leaves it open as the
    // current area on the record it found, which the last check relies on.
    EXPECT_EQ(ctx_->session().area("propref"), nullptr);
    EXPECT_TRUE(getpref(*ctx_, "start2"));
    EXPECT_EQ(ctx_->session().current().value("pref4").text().substr(0, 3), "7.7");
}

TEST_F(OfficeTablesTest, ADamagedPreferencesTableIsReportedNotOverwritten) {
    // Twenty bytes are fewer than the 32 of a dBASE file header, so the file cannot be read as a
    // table. The error must reach the caller, and the bytes must be the same afterwards; creating
    // an empty table is right only when no file exists.
    inst_.writeFile("system/propref.dbf", std::string(20, '\x01'));
    EXPECT_THROW(getpref(*ctx_, "start2"), xbase::Error);
    std::ifstream f(inst_.path("system/propref.dbf"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), std::string(20, '\x01'));
}

TEST_F(OfficeTablesTest, SavingAsksWhileTheRecordIsLocked) {
    samples::writeTable(data("artikel.dbf"), "bezeichng C(20), menge N(5)",
                        {{{"bezeichng", T("alt")}}}, {});
    TableCatalog catalog(ctx_->session(), ctx_->globals());
    xbase::WorkArea& area = catalog.open("artikel");
    area.goTop();
    // A short retry time keeps the test from waiting long on the lock that the second session
    // holds.
    ctx_->session().settings().retry = std::chrono::milliseconds(50);
    // The variables carry the names of the fields; saving copies them into the current record.
    ctx_->session().setVariable("bezeichng", T("neu"));
    ctx_->session().setVariable("menge", N(3));
    ctx_->session().setVariable("_chgmsg02_", T("Satz ist gesperrt."));

    // A second session on the same file plays the other workstation, as a lock has to be held by
    // someone else to be refused here.
    xbase::Session other;
    xbase::WorkArea& holder = other.use(data("artikel.dbf"));
    holder.goTop();
    ASSERT_TRUE(holder.lockRecord());
    // Answers are queued before the call, because SaveChgDat asks while it runs. After Cancel it
    // returns false, reports the unsaved changes last and leaves the record as it was.
    ui_->queueAnswer(answer::kCancel);
    EXPECT_FALSE(SaveChgDat(*ctx_, false));
    EXPECT_EQ(ui_->texts("message").back(), "Satz ist gesperrt.");
    EXPECT_EQ(ui_->calls().back().text, "\xC4nderungen nicht gespeichert!");
    EXPECT_EQ(area.value("bezeichng").text().substr(0, 3), "alt");

    ui_->queueAnswer(answer::kRetry);
    ui_->queueAnswer(answer::kRetry);
    holder.unlockAll();  // free before the second attempt
    EXPECT_TRUE(SaveChgDat(*ctx_, false));
    EXPECT_EQ(ui_->calls().back().text, "gesichert");
    // Reading through the other session shows that the new values reached the file and not just
    // the area that saved them.
    holder.goTop();
    EXPECT_EQ(holder.value("bezeichng").text().substr(0, 3), "neu");
    EXPECT_EQ(holder.value("menge").asDouble(), 3);
}

TEST_F(OfficeTablesTest, OutdatedFormatMessages) {
    samples::writeTable(data("prowar.dbf"), "codnr C(3), codbez C(30)", {}, {{"codnr", "codnr"}});
    TableCatalog catalog(ctx_->session(), ctx_->globals());
    catalog.open("prowar");
    // True means that the format is outdated. Without a type the field only has to exist; with one
    // the type must match too, so the character field codbez passes as C and fails as N.
    EXPECT_FALSE(ChkFldErr(*ctx_, "codbez", "prowar"));
    EXPECT_FALSE(ChkFldErr(*ctx_, "codbez", "prowar", "C"));
    EXPECT_TRUE(ChkFldErr(*ctx_, "codbez", "prowar", "N"));
    EXPECT_EQ(ui_->calls().back().text,
              "Tabellenformat von PROWAR.DBF ist nicht aktuell.\rBitte eine "
              "Daten-Reorganisation durchf\xFChren.");
    EXPECT_EQ(ui_->calls().back().title, "veraltetes Tabellenformat");
    EXPECT_FALSE(ChkIdxErr(*ctx_, "codnr", "prowar"));
    // The table has a codnr index but none named numprodgrp. This message shows the table name as
    // passed, while the field message shows it in capitals.
    EXPECT_TRUE(ChkIdxErr(*ctx_, "numprodgrp", "prowar"));
    EXPECT_EQ(ui_->calls().back().text,
              "Indizierung von prowar.DBF ist nicht aktuell.\rBitte eine "
              "Daten-Reorganisation durchf\xFChren.");
}

TEST_F(OfficeTablesTest, Stocktaking) {
    auto d = [](int y, int m, int day) { return xbase::julianDayFromCivil(y, m, day); };
    // The first record is limited to branch 001 and the second has no limits. Blank limits let
    // anything through, which is why supplier L01 and group 5 pass in the first check.
    samples::writeTable(data("proinvdt.dbf"),
                        "invdat D, filiale1 C(3), filiale2 C(3), lieferant1 C(3), lieferant2 C(3), "
                        "warengr1 C(3), warengr2 C(3)",
                        {{{"invdat", Value::date(d(2024, 6, 30))}, {"filiale1", T("001")}},
                         {{"invdat", Value::date(d(2023, 12, 31))}}},
                        {{"invdat", "invdat"}});
    EXPECT_TRUE(Check_ValidInv(*ctx_, d(2024, 5, 1), "001", "L01", "  5"));
    // The record of 30 June does not cover branch 002, and the unrestricted one of 31 December
    // 2023 lies before the date asked about.
    EXPECT_FALSE(Check_ValidInv(*ctx_, d(2024, 5, 1), "002", "L01", "  5"));  // another branch
    EXPECT_FALSE(Check_ValidInv(*ctx_, d(2024, 7, 1), "001", "L01", "  5"));  // after it
    EXPECT_TRUE(Check_PartInv(*ctx_));
    // The checks open the table themselves and must not leave it open.
    EXPECT_EQ(ctx_->session().area("proinvdt"), nullptr);
}

}  // namespace
}  // namespace portiva
