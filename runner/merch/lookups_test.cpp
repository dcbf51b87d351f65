// The lookup family and the range filters on a small installation: master tables written by
// the engine and one (the suppliers) by an independent writer, Python's dbf package.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runner/core/runner_context.h"
#include "runner/core/table_catalog.h"
#include "runner/merch/code_arrays.h"
#include "runner/merch/code_checks.h"
#include "runner/merch/code_lookups.h"
#include "runner/merch/merch_functions.h"
#include "runner/merch/price_rules.h"
#include "runner/merch/range_filters.h"
#include "runner/util/recording_user_interface.h"
#include "tests/support/installation_tables.h"
#include "tests/support/test_installation.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {
namespace {

using samples::Row;
using samples::TestInstallation;
using xbase::Value;

// The bytes are taken as they stand, so umlauts in tables and expected texts are written as
// single-byte escapes such as \xF6.
Value T(const char* s) {
    return Value::character(s);
}
Value N(double n) {
    return Value::numeric(n);
}
// Dates are day numbers underneath, which lets the tests move through a calendar by adding
// integers.
Value D(int y, int m, int d) {
    return Value::date(xbase::julianDayFromCivil(y, m, d));
}

// Every test gets its own installation directory, tables, context and registry, so a test may
// overwrite tables or change globals without touching the next one. The tables are written before
// the context exists; a test that needs further tables writes them itself.
class LookupsTest : public ::testing::Test {
  protected:
    LookupsTest() {
        inst_.makeDir("daten");
        const std::string dir = inst_.path("daten/");
        samples::writeProductGroupTable(dir + "prowar.dbf");
        samples::writeBranchTable(dir + "profil.dbf");
        samples::writeArticleTable(dir + "artikel.dbf");
        // The single collection runs from March to August 2024, which kollfunc('F4') shows as
        // "(03.24-08.24)". One row is also what lets Only1Code answer "F4".
        samples::writeTable(dir + "prokoll.dbf",
                            "codnr C(2), codbez C(30), kollanfang D, kollende D, dontuse L",
                            {{{"codnr", T("F4")},
                              {"codbez", T("Frueh")},
                              {"kollanfang", D(2024, 3, 1)},
                              {"kollende", D(2024, 8, 31)}}},
                            {{"codnr", "codnr"}});
        Row scale{{"grschl", T("KO")}, {"codbez", T("Konfektion")}};
        const char* sizes[] = {"34", "36", "38", "40", "42", "44",
                               "46", "48", "50", "52", "54", "56"};
        // A size cell is a four-character prefix plus the size: gr3 becomes "KO0138", padded to
        // nine characters by the field. Dropping the prefix leaves the five characters "38   "
        // that grbez('KO', 3) returns.
        for (int i = 0; i < 12; ++i)
            scale.emplace_back("gr" + std::to_string(i + 1),
                               Value::character(std::string("KO01") + sizes[i]));
        // The table declares fifteen size fields while the row fills twelve, so gr13 to gr15 stay
        // blank and must not show up in the scale heading.
        std::string scaleFields = "grschl C(2), codbez C(30)";
        for (int i = 1; i <= 15; ++i)
            scaleFields += ", gr" + std::to_string(i) + " C(9)";
        samples::writeTable(dir + "progrsch.dbf", scaleFields.c_str(), {scale},
                            {{"grschl", "grschl"}});
        // The only index is on STR(pnr,3) and there is no codnr field. PersFunc can use that key,
        // but the general BezFunc answers "FEHLER" and codexists answers false for this table.
        samples::writeTable(dir + "propers.dbf", "pnr N(3), pname C(20)",
                            {{{"pnr", N(7)}, {"pname", T("Petra")}}}, {{"pnr", "STR(pnr,3)"}});
        // The description starts with a blank on purpose: zahlfunc(4) is expected to give
        // "Gutschein " without it. The code field is numeric, unlike that of the product groups.
        samples::writeTable(dir + "prczahl.dbf", "codnr N(3), codbez C(20)",
                            {{{"codnr", N(4)}, {"codbez", T(" Gutschein ")}}},
                            {{"codnr", "codnr"}});
        // Code 1 belongs to DE and code 2 to AT, so that the VAT tests have a code that exists
        // only under another country.
        samples::writeTable(dir + "vatcodes.dbf",
                            "codnr C(2), vatperc N(5,2), descript C(20), countrycod C(2)",
                            {{{"codnr", T("1")},
                              {"vatperc", N(19)},
                              {"descript", T("voll")},
                              {"countrycod", T("DE")}},
                             {{"codnr", T("2")},
                              {"vatperc", N(10)},
                              {"descript", T("AT erm.")},
                              {"countrycod", T("AT")}}},
                            {{"codnr", "codnr"}});
        writeSuppliersWithPython(dir + "prolief.dbf");

        RunnerOptions o;
        o.baseDirectory = inst_.base();
        o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
        o.sessionSequenceFile = inst_.path("seq");
        auto ui = std::make_unique<RecordingUserInterface>();
        // The raw pointer has to be taken before the move, which leaves the local unique_ptr
        // empty. The tests use it to read the recorded messages while the options carry the
        // ownership on.
        ui_ = ui.get();
        o.ui = std::move(ui);
        ctx_ = std::make_unique<RunnerContext>(std::move(o));
        // Points table lookups at the directory filled above; it has to be set before the first
        // expression is evaluated.
        ctx_->globals().datdir = dir;
        registerMerchFunctions(ctx_->functions(), *ctx_);
    }

    // prolief by Python's dbf package; its structural index then by the engine.
    void writeSuppliersWithPython(const std::string& path) {
        // The doubled backslashes leave \xf6 and \xfc for Python to decode, and the cp1252 code
        // page stores each as one byte, which the tests expect back as \xF6 and \xFC. The second
        // code, L"2, contains a double quote to exercise quoting in lookups and filter conditions.
        const std::string script =
            "import dbf\n"
            "t = dbf.Table('" +
            path +
            "', 'codnr C(3); codbez C(30); kalkzuschl N(6,2)',"
            ""
            " dbf_type='db3', codepage='cp1252')\n"
            "t.open(dbf.READ_WRITE)\n"
            "t.append(('L01', 'Weber & S\\xf6hne', 80))\n"
            "t.append(('L\"2', 'Anf\\xfchrung', 0))\n"
            "t.close()\n";
        const std::string file = inst_.path("prolief.py");
        inst_.writeFile("prolief.py", script);
        // Needs Python at this path with the dbf package installed. ASSERT_EQ returns from the
        // enclosing void function, so it can stand in this helper but not in the constructor;
        // after a failure the constructor still carries on.
        ASSERT_EQ(std::system(("/usr/bin/python3 " + file).c_str()), 0);
        // Creating the tag takes exclusive access. The session is local to the helper, so it is
        // gone before the runner's context is built and opens the table itself.
        xbase::Session s;
        s.use(path, {}, xbase::Access::Exclusive)
            .indexes()
            .createTag({"codnr", "codnr", {}, false, false, false});
    }

    // Goes the whole way from text through the parser, the registry and the argument conversion to
    // the procedure. Tests that call a procedure directly with *ctx_ skip those steps.
    Value eval(const std::string& text) {
        return xbase::Expression::parse(text).evaluate(ctx_->evalContext());
    }

    // Members are destroyed in reverse order, so the context goes first and the installation it
    // works in goes last.
    TestInstallation inst_;
    // Not owned here; valid only as long as the object moved into the options lives.
    RecordingUserInterface* ui_ = nullptr;
    std::unique_ptr<RunnerContext> ctx_;
};

TEST_F(LookupsTest, DescriptionsFoundMissingBlank) {
    // The pairs cover three outcomes per lookup: a code that is found, one that is missing (a
    // fixed text or the given default) and a blank one (mostly the empty text, but zahlfunc(0,
    // 'x') gives the default). Trailing blanks are part of the contract: some lookups trim to one
    // blank, while PersFunc and vatbezfunc keep the full field width. Numbers are not accepted
    // everywhere either: WarBezFunc(5) is empty, FilBezFunc(12) finds its branch.
    const std::pair<const char*, const char*> cases[] = {
        {"WarBezFunc('  5')", "Herrenhosen lang und kurz "},
        {"WarBezFunc(' 99')", "UNBEKANNT "},
        {"WarBezFunc(' 99', 'keine')", "keine"},
        {"WarBezFunc('   ')", ""},
        {"WarBezFunc(5)", ""},
        {"WarBezFunc('!GS')", "Gutschein "},
        {"WarBezFunc('!AE')", "\xC4nderung "},
        {"WarBezFunc('!XY', '?')", "?"},
        {"LieBezFunc('L01')", "Weber & S\xF6hne "},
        {"LieBezFunc('L\"2')", "Anf\xFChrung "},
        {"FilBezFunc('002')", "Filiale Hafen "},
        {"FilBezFunc(12)", "Filiale Markt "},
        {"FilBezFunc(0)", ""},
        {"FarBezFunc('RO1')", ""},  // no colour table: the empty text
        {"PersFunc(7)", "Petra               "},
        {"PersFunc('7')", "Petra               "},
        {"PersFunc(8)", "UNBEKANNT       "},
        {"zahlfunc(4)", "Gutschein "},
        {"zahlfunc(0, 'x')", "x"},
        {"kollfunc('F4')", "Frueh      (03.24-08.24)"},
        {"kollfunc('  ')", ""},
        {"grbez('KO', 3)", "38   "},
        {"grbez('KO', 16)", ""},
        {"ArtBezFunc('A-2', 'L02')", "Chino Baumwolle Slim "},
        {"ArtBezFunc('A-2', '', '  5')", "Chino Baumwolle "},
        {"ArtBezFunc('A-9')", " "},
        {"ArtBezFunc('')", " "},
        {"BezFunc('prowar', ' 10')", "Kinderschuhe "},
        {"BezFunc('PRCZAHL', '4')", "Gutschein "},
        {"BezFunc('PRCZAHL', '5', 'x')", "UNBEKANNT "},
        {"BezFunc('prokoll', 'F4X')", "Frueh "},
        {"BezFunc('profil', '002')", "Filiale Hafen "},
        {"BezFunc('propers', '7')", "FEHLER"},  // first index not on codnr
        {"BezFunc('', '7')", ""},
        {"ktotypbez('A')", "Aufwand"},
        {"vatbezfunc('1')", "voll                "},
        {"vatbezfunc('9')", "UNBEKANNT"},
    };
    // Streaming the expression text names the failing case, as the loop would otherwise report the
    // same line for all of them.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(eval(text), T(expected)) << text;
    // A found code gives its own rate and a missing one gives the second argument.
    EXPECT_EQ(eval("vatpercfnc('1')"), N(19));
    EXPECT_EQ(eval("vatpercfnc('9', 7)"), N(7));
    EXPECT_EQ(ctx_->session().area("prowar"), nullptr);    // opened tables are closed again
    EXPECT_NE(ctx_->session().area("progrsch"), nullptr);  // grbez leaves its table open
}

TEST_F(LookupsTest, ScaleHeadingAndMissingTables) {
    std::string heading;
    // Each filled size takes six columns, here four blanks and two digits, so twelve sizes make 72
    // characters. The three blank sizes add nothing.
    for (const char* s : {"34", "36", "38", "40", "42", "44", "46", "48", "50", "52", "54", "56"})
        heading += std::string("    ") + s;
    EXPECT_EQ(eval("grschfunc('KO')"), Value::character(heading));
    EXPECT_EQ(heading.size(), 72u);
    // The literal is split after \xDF because a hex escape swallows every hex digit that follows,
    // and the next letter is an "e".
    const std::string missing =
        "Gr\xF6\xDF"
        "enschl\xFC"
        "ssel nicht gefunden";
    // The message is centred in the width of the heading above: 21 + 30 + 21 = 72. An empty key
    // gets a different text without padding.
    EXPECT_EQ(eval("grschfunc('XX')"),
              Value::character(std::string(21, ' ') + missing + std::string(21, ' ')));
    EXPECT_EQ(eval("grschfunc('')"), T("Fehler im Gr\xF6\xDF"
                                       "enschl\xFC"
                                       "ssel"));
    // A table that cannot be opened goes to the handler for the other lookups.
    EXPECT_THROW(eval("kassfunc(3)"), xbase::Error);
    EXPECT_THROW(eval("CurBezFunc('USD')"), xbase::Error);
}

TEST_F(LookupsTest, BorrowedTablesKeepTheCallersState) {
    TableCatalog catalog(ctx_->session(), ctx_->globals());
    xbase::WorkArea& prowar = catalog.open("prowar");  // record order, caller's own area
    // From here the test builds a state that a lookup would visibly disturb: record 2, no index
    // order, another table current and exact comparison off.
    prowar.goTo(2);
    catalog.open("profil");  // current
    // Set to false explicitly, so that the check below shows a lookup leaves the caller's
    // comparison mode as it found it.
    ctx_->evalSettings().exact = false;
    EXPECT_EQ(eval("WarBezFunc('  1')"), T("Damenoberbekleidung "));
    EXPECT_EQ(prowar.recno(), 2u);
    // The empty order name means record order, which is how the caller opened the table, even
    // though the lookup had to find a code in it.
    EXPECT_EQ(prowar.indexes().orderName(), "");
    EXPECT_EQ(ctx_->session().currentNumber(), ctx_->session().area("profil")->number());
    EXPECT_FALSE(ctx_->evalSettings().exact);
    EXPECT_NE(ctx_->session().area("prowar"), nullptr);  // borrowed, not closed
}

TEST_F(LookupsTest, RangeFilters) {
    RangeFilters& f = ctx_->globals().filters;
    // One row holds the two bounds, the expected result, the condition, the display text and the
    // message; a null message means that no message may be recorded.
    struct Case {
        const char *from, *to;
        bool ok;
        // An empty upper bound means the single code in the lower one, and an empty lower bound
        // becomes "  0". The display text for one code is the code, a blank and the first 15
        // characters of its description, as in "  5 Herrenhosen lan".
        const char *condition, *text, *message;
    } war[] = {
        {"   ", "   ", true, "!EMPTY(warengr)", "Alle", nullptr},
        {"  5", "   ", true, "warengr == \"  5\"", "  5 Herrenhosen lan", nullptr},
        {"  5", "  5", true, "warengr == \"  5\"", "  5 Herrenhosen lan", nullptr},
        {" 77", "   ", false, "warengr == \" 77\"", " 77", "Warengruppe nicht in den Stammdaten!"},
        {"   ", " 10", true, "warengr >= \"  0\" .AND. warengr <= \" 10\"", "bis  10", nullptr},
        {" 10", "  9", false, "warengr >= \" 10\" .AND. warengr <= \"  9\"", "von  10 bis   9",
         "Warengruppenbereich falsch gew\xE4hlt!"},
    };
    for (const Case& c : war) {
        // The recorder keeps the messages of earlier rows, so each row compares with the count at
        // its own start.
        const std::size_t before = ui_->calls().size();
        f.vonwar = c.from;
        f.biswar = c.to;
        EXPECT_EQ(filt_war(*ctx_), c.ok) << c.from << "|" << c.to;
        // The condition and the text are filled even when the result is false, as for " 77". A
        // caller therefore has to look at the result and cannot take a filled condition as
        // acceptance.
        EXPECT_EQ(f.wafilter, c.condition);
        EXPECT_EQ(f.xwar, c.text);
        if (c.message) {
            // An assertion, not an expectation: calling back() on an empty list would be
            // undefined.
            ASSERT_EQ(ui_->calls().size(), before + 1);
            EXPECT_EQ(ui_->calls().back().text, c.message);
            EXPECT_EQ(ui_->calls().back().timeout, 60);
        } else {
            EXPECT_EQ(ui_->calls().size(), before);
        }
    }
    // With the flag set, the open range turns from "!EMPTY(warengr)" into ".T.", which also lets
    // records without a product group through.
    f.vonwar = f.biswar = "   ";
    EXPECT_TRUE(filt_war(*ctx_, true));
    EXPECT_EQ(f.wafilter, ".T.");

    // A code with quotes goes into the condition as a literal, never as expression text.
    f.vonlie = "L\"2";
    f.bislie = "   ";
    EXPECT_TRUE(filt_lief(*ctx_));
    // The parser must accept the whole condition. Wrapped in plain double quotes, this code would
    // end its own literal after the L.
    EXPECT_EQ(xbase::Expression::parse(f.lifilter).text(), f.lifilter);

    f.vonfil = "   ";
    f.bisfil = " 12";
    EXPECT_TRUE(filt_fil(*ctx_));
    // The upper bound is compared as a number because stored branches are zero-padded: as text
    // "002" sorts after " 12", since "0" follows the blank, while VAL gives 2 <= 12.
    EXPECT_EQ(f.fifilter, "filiale >= \"  0\" .AND. VAL(filiale) <= 12");
    EXPECT_EQ(f.xfil, "bis  12");
    f.vonfil = " 12";
    f.bisfil = "  9";
    EXPECT_FALSE(filt_fil(*ctx_));  // numerically inverted
    f.vonfil = "  9";
    f.bisfil = " 12";
    EXPECT_TRUE(filt_fil(*ctx_));  // " 12" < "  9" as text, but not as numbers

    // This variant takes single branches from session variables instead of a range. With none set,
    // the condition is empty, not ".T." as with the collections.
    EXPECT_TRUE(filt_fil2(*ctx_));
    EXPECT_EQ(f.fifilter, "");
    EXPECT_EQ(f.xfil, "Alle");
    // The gap between fili1 and fili4 shows that unset variables are skipped and do not end the
    // list.
    ctx_->session().setVariable("fili1", T("  3"));
    ctx_->session().setVariable("fili4", T("  7"));
    ctx_->session().setVariable("fili5", N(9));  // not text: ignored
    EXPECT_TRUE(filt_fil2(*ctx_));
    EXPECT_EQ(f.fifilter, "(filiale == \"  3\" .OR. filiale == \"  7\")");
    // Each code is followed by one blank, including the last: "  3" and "  7" give "  3   7 ".
    EXPECT_EQ(f.xfil, "  3   7 ");

    EXPECT_TRUE(filt_koll(*ctx_));
    EXPECT_EQ(f.kofilter, ".T.");
    EXPECT_EQ(f.xkoll, "Alle");
    // Only the second slot is filled; the first is left alone and adds no part to the condition.
    f.koll2 = "F4";
    EXPECT_TRUE(filt_koll(*ctx_));
    EXPECT_EQ(f.kofilter, "(kollektion == \"F4\")");
}

TEST_F(LookupsTest, FilterConditionsSelectTheRightRecords) {
    RangeFilters& f = ctx_->globals().filters;
    // An open lower bound and "  2" must select branches stored as "001" and "002", although the
    // padding differs.
    f.vonfil = "   ";
    f.bisfil = "  2";
    filt_fil(*ctx_);
    samples::writeStockTable(inst_.path("daten/prolag.dbf"), 6);
    TableCatalog catalog(ctx_->session(), ctx_->globals());
    xbase::WorkArea& stock = catalog.open("prolag");
    // Uses the generated text as a real table filter, so a condition that looks right but selects
    // the wrong records is caught here.
    stock.setFilter(f.fifilter);
    int count = 0;
    // goTop follows setFilter, so the walk starts on the first matching record instead of wherever
    // the table stood.
    for (stock.goTop(); !stock.eof(); stock.skip())
        ++count;
    EXPECT_EQ(count, 6);  // branches "001" and "002"
    // Equal bounds ask for one branch. filt_fil rewrites fifilter, and the filter has to be set
    // again for the table to use the new text.
    f.vonfil = f.bisfil = "002";
    filt_fil(*ctx_);
    stock.setFilter(f.fifilter);
    count = 0;
    for (stock.goTop(); !stock.eof(); stock.skip())
        ++count;
    // Three of the six stock records belong to branch "002", the other three to "001".
    EXPECT_EQ(count, 3);
}

TEST_F(LookupsTest, CodeChecks) {
    EXPECT_TRUE(codexists(*ctx_, T("prowar"), T("  5")));
    EXPECT_FALSE(codexists(*ctx_, T("prowar"), T("  ")));
    EXPECT_FALSE(codexists(*ctx_, T("prowar"), T(" 5")));  // whole key
    // A number is accepted for a branch whose key is text, as in FilBezFunc(12).
    EXPECT_TRUE(codexists(*ctx_, T("profil"), N(12), std::string("filnum")));
    EXPECT_FALSE(codexists(*ctx_, T("propers"), N(7)));  // first tag not on a known key
    EXPECT_FALSE(codexists(*ctx_, T(""), T("  5")));
    EXPECT_EQ(ctx_->session().area("prowar"), nullptr);

    // Only1Code works on tables that are already open, hence the catalog calls before it. The one
    // collection gives its code; three product groups give the empty text.
    TableCatalog catalog(ctx_->session(), ctx_->globals());
    catalog.open("prokoll");
    EXPECT_EQ(Only1Code(*ctx_, "prokoll"), "F4");
    catalog.open("prowar");
    EXPECT_EQ(Only1Code(*ctx_, "prowar"), "");
    EXPECT_EQ(Only1Code(*ctx_, "profarbe"), "");  // not open

    // The size array is set by hand, so FindSize needs no table here. It matches the part after
    // the four-character prefix, looks through both scales and returns the entry with prefix and
    // padding: "36" gives "KO0136   ".
    ctx_->globals().sizeArray = {{"KO0134   ", "KO0136   "}, {"JE02M    ", "JE02xl   "}};
    EXPECT_EQ(FindSize(*ctx_, "xl"), "JE02xl   ");
    EXPECT_EQ(FindSize(*ctx_, "36"), "KO0136   ");
    EXPECT_EQ(FindSize(*ctx_, "99", std::string("?")), "?");
    EXPECT_EQ(FindSize(*ctx_, ""), "");
    // The inverse direction: the prefix "KO01" is dropped and the padding stays.
    EXPECT_EQ(grfunc("KO0136   "), "36   ");
}

TEST_F(LookupsTest, BestCollectionForToday) {
    const std::string path = inst_.path("daten/prokoll.dbf");
    // Rewrites the same table for each round, replacing the collection from the fixture. Renaming
    // the wide collection from A1 to Z1 moves it behind B2 in the code index without changing its
    // dates.
    auto write = [&](bool aFirst) {
        // The lookup walks in code order: A comes before B or after it.
        samples::Row a{{"codnr", T(aFirst ? "A1" : "Z1")},
                       {"kollanfang", D(2024, 1, 1)},
                       {"kollende", D(2024, 6, 30)}};
        samples::Row b{
            {"codnr", T("B2")}, {"kollanfang", D(2024, 3, 1)}, {"kollende", D(2024, 5, 31)}};
        samples::Row old{
            {"codnr", T("X9")}, {"kollanfang", D(2020, 3, 1)}, {"kollende", D(2020, 5, 31)}};
        samples::writeTable(
            path, "codnr C(2), codbez C(30), kollanfang D, kollende D, dontuse L",
            aFirst ? std::vector<samples::Row>{a, b, old} : std::vector<samples::Row>{b, a, old},
            {{"codnr", "codnr"}});
    };
    // This day lies inside both January to June and March to May, but outside the 2020 collection.
    // The narrower B2 has to win whichever of the two is met first.
    const JulianDay april15 = xbase::julianDayFromCivil(2024, 4, 15);
    for (bool aFirst : {true, false}) {
        write(aFirst);
        EXPECT_EQ(KollBestMatch(*ctx_, april15), "B2") << aFirst;
    }
    // With no collection covering the day, the result is empty and not the nearest one.
    EXPECT_EQ(KollBestMatch(*ctx_, xbase::julianDayFromCivil(2030, 1, 1)), "");
}

TEST_F(LookupsTest, CodeArrays) {
    // Passing the table name loads the entries in the constructor. Without it, as further down,
    // the members are set first and SetValues does the loading.
    ArrayDat groups(*ctx_, "prowar");
    EXPECT_EQ(groups.elecnt, 3);
    EXPECT_EQ(groups.codarr[0].first, "  1");
    EXPECT_EQ(groups.bezarr[0].first.substr(0, 5), "Damen");
    EXPECT_EQ(groups.bezarr[2].first.substr(0, 5), "Kinde");
    EXPECT_EQ(groups.CodBez(" 10").substr(0, 12), "Kinderschuhe");
    EXPECT_EQ(groups.CodBez(" 11"), "UNBEKANNT");
    // CodIdx counts from 1 while codarr is indexed from 0: "  5" is the second code, at codarr[1].
    EXPECT_EQ(groups.CodIdx("  5"), 2);
    EXPECT_EQ(groups.Only1Code(), "");
    EXPECT_EQ(ctx_->session().area("prowar"), nullptr);  // never in the caller's session

    ArrayDat collections(*ctx_);
    collections.tabname = "prokoll";
    // The extra free entry raises the count from one to two, yet Only1Code still answers "F4"
    // because it does not count as a code.
    collections.addfree = true;
    collections.SetValues();
    EXPECT_EQ(collections.elecnt, 2);
    EXPECT_EQ(collections.Only1Code(), "F4");
    // The comparison ignores case: "f4" finds the stored "F4".
    EXPECT_TRUE(collections.CodeExists("f4"));

    ArrayDat filtered(*ctx_);
    filtered.tabname = "profil";
    // The filter is an expression over the fields of the table and has to be set before SetValues,
    // which applies it while loading.
    filtered.cfilter = "branch_grp = 1";
    filtered.SetValues();
    EXPECT_EQ(filtered.elecnt, 2);

    cDatGro scales(*ctx_);
    EXPECT_EQ(scales.elecnt, 1);
    EXPECT_EQ(scales.GrBez("KO", 3), "38   ");
    EXPECT_EQ(scales.GrBez("KO", 16), "");
    PersArrDat staff(*ctx_);
    // The unpadded "7" finds the person although the key in the table is three characters wide.
    EXPECT_EQ(staff.CodBez("7").substr(0, 5), "Petra");
}

TEST_F(LookupsTest, PriceRules) {
    EXPECT_EQ(Vat_Rate(*ctx_, T(" 10")), 19);  // VAT by group is off
    // From here the rate depends on the product group; before, " 10" had the general 19.
    ctx_->globals().gl_prodvat = true;
    EXPECT_EQ(Vat_Rate(*ctx_, T("  5")), 19);
    EXPECT_EQ(Vat_Rate(*ctx_, T(" 10")), 10);  // the code exists only for another country
    // An unknown group falls back to 19 instead of failing.
    EXPECT_EQ(Vat_Rate(*ctx_, T(" 77")), 19);

    // warcalc reads the current sales price from this session variable, which is why group "  1"
    // without a surcharge gives 49.95 and not the 20 passed in.
    ctx_->session().setVariable("vkpreis", N(49.95));
    EXPECT_DOUBLE_EQ(warcalc(*ctx_, T("  1"), 20), 49.95);  // no surcharge: the price stays
    // The recorded message names 3 %, and 20 * 1.03 is 20.60, so the expected 20.50 is not the
    // bare product.
    EXPECT_DOUBLE_EQ(warcalc(*ctx_, T("  5"), 20), 20.50);
    EXPECT_EQ(ui_->calls().back().text, "Kalkulationszuschlag von   3 % f\xFCr diese Warengruppe");
    EXPECT_EQ(ZuschlWert(*ctx_, T("  5"), T("L01")), 0);  // only tables the caller has open
    TableCatalog catalog(ctx_->session(), ctx_->globals());
    catalog.open("prolief", TableOpen::lookup("codnr"));
    // The 80 is the kalkzuschl of supplier L01 from the Python script, found now that prolief is
    // open with an order on codnr.
    EXPECT_EQ(ZuschlWert(*ctx_, T("  1"), T("L01")), 80);

    // Only the first of three discount steps is filled: 3 % within 10 days.
    samples::writeTable(inst_.path("daten/proskto.dbf"),
                        "staffnr C(3), staffname C(20), staff1tage N(3), staff1proz N(5,2), "
                        "staff2tage N(3), staff2proz N(5,2), staff3tage N(3), staff3proz N(5,2)",
                        {{{"staffnr", T("S10")}, {"staff1tage", N(10)}, {"staff1proz", N(3)}}},
                        {{"staffnr", "staffnr"}});
    ctx_->session().setVariable("rganzsp", N(2));
    ctx_->session().setVariable("rgkarr", N(0));
    const JulianDay march1 = xbase::julianDayFromCivil(2024, 3, 1);
    // Day 1 is the invoice date itself. With rganzsp at 2, payment falls due two days before the
    // 10 days end: day 9 is 8 days after the invoice, and 8 + 2 reaches 10. Day 11 is exactly 10
    // days after and still earns 3 %; on day 12 the item stays due but the discount is gone.
    const struct {
        int day;
        bool due;
        double discount;
    } cases[] = {{8, false, 0}, {9, true, 3}, {11, true, 3}, {12, true, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(faellig(*ctx_, T("S10"), 100, march1, march1 + c.day - 1), c.due) << c.day;
        // The discount comes back through the variable skproz, not through the result, so it has
        // to be read after each call.
        EXPECT_EQ(ctx_->session().variable("skproz")->asDouble(), c.discount) << c.day;
    }
    // Unknown terms make the item due on the invoice date itself, and so does a second argument of
    // 0.
    EXPECT_TRUE(faellig(*ctx_, T("S99"), 100, march1, march1));
    EXPECT_TRUE(faellig(*ctx_, T("S10"), 0, march1, march1));
}

}  // namespace
}  // namespace portiva
