/*
 * Checks the context from its initial values through reading a settings file to name lookup in
 * expressions. Each test creates its own installation folder and builds contexts on it, so no
 * globals carry over between tests. Settings files are written before loadSettings is called,
 * since construction alone does not read their entries.
 */
#include "runner/core/runner_context.h"

#include <gtest/gtest.h>

#include "tests/support/test_installation.h"
#include "xbase/base/error.h"

namespace portiva {
namespace {

using samples::TestInstallation;

// Gives base folder, regional settings and sequence file explicitly, so that a test depends
// neither on the system locale nor on the machine-wide session file.
RunnerOptions optionsFor(const TestInstallation& inst, RegionalSettings regional = {}) {
    RunnerOptions o;
    o.baseDirectory = inst.base();
    o.regional = regional;
    o.sessionSequenceFile = inst.path("session.seq");
    return o;
}

// Looks a name up as an expression would. The result of resolveName is not checked here: an
// unknown name shows itself by an exception.
xbase::Value resolve(RunnerContext& ctx, const std::string& name,
                     xbase::NameRef::Kind kind = xbase::NameRef::Kind::Plain) {
    xbase::NameRef ref;
    ref.kind = kind;
    ref.name = name;
    xbase::Value out;
    ctx.evalContext().resolveName(ref, out);
    return out;
}

TEST(RunnerContext, StartsWithTheInitialValues) {
    TestInstallation inst;
    RunnerContext ctx(optionsFor(inst));
    const RunnerGlobals& g = ctx.globals();
    EXPECT_EQ(g.idziffern, "0123456789");
    EXPECT_EQ(g.gcwrkplace, "TILVERO");
    EXPECT_EQ(g.gccursymbol, "\x80");
    EXPECT_DOUBLE_EQ(g.eurofakt, 1.95583);
    EXPECT_TRUE(g.glautorun);
    EXPECT_EQ(g.filters.wafilter, ".T.");
    // The blanks are part of the value: three for a product group bound, two for a collection.
    EXPECT_EQ(g.filters.vonwar, "   ");
    EXPECT_EQ(g.filters.koll8, "  ");
    EXPECT_EQ(g.filters.xwar, "");
    EXPECT_EQ(g.filters.vondat, kEmptyDate);
    EXPECT_EQ(g.basedir, inst.base());
    EXPECT_EQ(g.datdir, inst.path("DATEN/"));
    EXPECT_EQ(g.prvdir, g.datdir);
    EXPECT_EQ(g.gcsetupfile, inst.path("TILVERO.INI"));
    ASSERT_EQ(g.gc_session.size(), 10u);
    EXPECT_EQ(g.gc_session[0], '_');
    // The folder holds no settings file, so loading reports false and the initial values stay.
    EXPECT_FALSE(ctx.loadSettings());
    EXPECT_EQ(ctx.globals().idziffern, "0123456789");
}

TEST(RunnerContext, ReadsTheSettingsFile) {
    TestInstallation inst;
    inst.makeDir("daten");
    // The entries are chosen for their edge cases: a station name over ten characters, a
    // one-letter currency, blanks around the digits, and directories given once relative with a
    // variable and once absolute. PriceMask2 is left out on purpose.
    inst.writeFile(
        "tilvero.ini",
        "[GENERAL]\r\nSTATION=kasse-nord-12\r\nCurrency=C\r\nCASHPOINT=3\r\n"
        "DataArea=4\r\n[SERVICE]\r\nRepedit=1\r\n[NumRange]\r\nIDENT_TAIL= 13579 \r\n"
        "[Prices]\r\nPriceMask1=9999.99\r\n[DIRECTORIES]\r\nIMPORT=%PORTIVA_TEST_IMP%\\in\r\n"
        "EXPORT=/srv/Export\r\n");
    // Set before loading, because the IMPORT entry names this variable.
    setenv("PORTIVA_TEST_IMP", "Transfer", 1);
    RunnerContext ctx(optionsFor(inst));
    ASSERT_TRUE(ctx.loadSettings());
    const RunnerGlobals& g = ctx.globals();
    EXPECT_EQ(g.gcsetupfile, inst.path("tilvero.ini"));
    EXPECT_EQ(g.gcwrkplace, "KASSE-NORD");
    // The file says "C", which is too short to be accepted.
    EXPECT_EQ(g.gccurrency, "EUR");
    EXPECT_DOUBLE_EQ(g.cashpointnr, 3);
    EXPECT_EQ(g.statstr, "03");
    EXPECT_DOUBLE_EQ(g.gndataarea, 4);
    EXPECT_TRUE(g.canrepedit);
    EXPECT_EQ(g.idziffern, "13579");
    EXPECT_EQ(g.pricemask1, "9999.99");
    // Not in the file, so the initial mask remains.
    EXPECT_EQ(g.pricemask2, "99999.99");
    EXPECT_EQ(g.datdir, inst.path("daten/"));  // the folder as spelt on disk
    // The variable is replaced, the backslash becomes a slash, and the relative result is placed
    // under the base folder.
    EXPECT_EQ(g.impdir, inst.path("Transfer/in/"));
    EXPECT_EQ(g.expdir, "/srv/Export/");
    EXPECT_EQ(g.prvdir, g.datdir);
}

TEST(RunnerContext, CashPointNumbersTooWideForTwoPlaces) {
    TestInstallation inst;
    inst.writeFile("TILVERO.INI", "[GENERAL]\r\nCASHPOINT=100\r\n");
    RunnerContext ctx(optionsFor(inst));
    ASSERT_TRUE(ctx.loadSettings());
    EXPECT_EQ(ctx.globals().statstr, "**");
    // Without a STATION entry the reader's own default replaces the initial "TILVERO".
    EXPECT_EQ(ctx.globals().gcwrkplace, "RIVEDORUV");
}

TEST(RunnerContext, ChoosesTheDateFormatAndAppliesTheEnvironment) {
    TestInstallation inst;
    struct Case {
        const char* pattern;
        const char* name;
        xbase::DateFormat format;
    } cases[] = {
        {"dd.MM.yy", "GERMAN", xbase::DateFormat::German},
        {"dd/MM/yyyy", "DMY", xbase::DateFormat::Dmy},
        {"M/d/yy", "AMERICAN", xbase::DateFormat::American},
        {"d-M-yyyy", "ITALIAN", xbase::DateFormat::Italian},
        {"yyyy-MM-dd", "GERMAN", xbase::DateFormat::German},
    };
    // The format is chosen during construction, so each pattern needs a new context. The last
    // pattern, year first, shows the fallback to GERMAN.
    for (const Case& c : cases) {
        RunnerContext ctx(optionsFor(inst, RegionalSettings{",", ".", c.pattern}));
        EXPECT_EQ(ctx.globals().gcdateformat, c.name);
        EXPECT_EQ(ctx.evalSettings().dateFormat, c.format);
        EXPECT_EQ(ctx.evalSettings().point, ',');
        EXPECT_EQ(ctx.evalSettings().separator, '.');
        EXPECT_EQ(ctx.evalSettings().decimals, 2);
        EXPECT_FALSE(ctx.evalSettings().exact);
        EXPECT_TRUE(ctx.evalSettings().century);
        // The default also comes back as a whole number: 2.5 gives 3.
        EXPECT_EQ(ctx.ini().Get_Ini_Number("X", "missing", 2.5), 3);
    }
}

TEST(RunnerContext, GlobalsAreVisibleToExpressionsByName) {
    TestInstallation inst;
    RunnerContext ctx(optionsFor(inst));
    ctx.globals().filters.vonwar = "A12";
    ctx.globals().cashpointnr = 7;
    // The names are in upper case although the fields are declared in lower case.
    EXPECT_EQ(resolve(ctx, "VONWAR"), xbase::Value::character(std::string_view("A12")));
    EXPECT_EQ(resolve(ctx, "CASHPOINTNR", xbase::NameRef::Kind::Variable),
              xbase::Value::numeric(7));
    EXPECT_EQ(resolve(ctx, "GLAUTORUN"), xbase::Value::logical(true));
    // An empty date bound reaches expressions as a date value of 0, not as text.
    EXPECT_EQ(resolve(ctx, "VONDAT"), xbase::Value::date(0));
    try {
        resolve(ctx, "NO_SUCH_GLOBAL");
        FAIL() << "unknown name resolved";
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.number(), xbase::err::kVariableNotFound);
    }
}

}  // namespace
}  // namespace portiva
