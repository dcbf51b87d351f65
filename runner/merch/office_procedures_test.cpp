/*
 * Checks the office functions both by direct C++ calls and, where argument handling or caller
 * variables matter, as expressions run through the function registry. Tests that need a context
 * first create a TestInstallation, write its settings file or folders, and then call contextFor on
 * it. Switches such as `istilvero` and `logdir` are set afterwards in the context's globals. The
 * log test also forks, so that two processes write to one file.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "runner/core/runner_context.h"
#include "runner/merch/article_family.h"
#include "runner/merch/merch_functions.h"
#include "runner/merch/office_settings.h"
#include "runner/merch/open_items.h"
#include "runner/merch/payment_names.h"
#include "runner/merch/program_log.h"
#include "tests/support/test_installation.h"

namespace portiva {
namespace {

using samples::TestInstallation;
using xbase::Value;

// Binary mode hands back the bytes as stored, so the carriage returns that the tests look for
// remain. A file that can't be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fixes the regional settings so that results don't depend on the machine, and registers the
// functions so that `evaluate` finds them by name. The registered functions keep a reference to
// the context; as it lives on the heap, its address stays the same when the pointer is returned.
std::unique_ptr<RunnerContext> contextFor(const TestInstallation& inst) {
    RunnerOptions o;
    o.baseDirectory = inst.base();
    o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
    o.sessionSequenceFile = inst.path("seq");
    auto ctx = std::make_unique<RunnerContext>(std::move(o));
    ctx->loadSettings();
    registerMerchFunctions(ctx->functions(), *ctx);
    return ctx;
}

// Goes through the registered wrapper, so the conversion of arguments and results is tested along
// with the function itself.
Value evaluate(RunnerContext& ctx, const std::string& text) {
    return xbase::Expression::parse(text).evaluate(ctx.evalContext());
}

// A number from a million up carries a prefix: 3000123 is 3 × 1000000 + 123. Passing 123 and 3
// separately must give the same text. `OpNum2Str` fills to 9 characters so that columns line up,
// with blanks in place of a missing prefix and hyphen; `OpNumToStr` leaves the padding out.
TEST(OpenItems, NumbersAndKinds) {
    EXPECT_EQ(OpNum2Str(3000123), " 3-   123");
    EXPECT_EQ(OpNum2Str(123, 3), " 3-   123");
    EXPECT_EQ(OpNum2Str(123), "      123");
    EXPECT_EQ(OpNum2Str(12999999), "12-999999");
    EXPECT_EQ(OpNumToStr(3000123), "3-123");
    EXPECT_EQ(OpNumToStr(123, 3), "3-123");
    EXPECT_EQ(OpNumToStr(123), "123");

    const std::pair<std::pair<const char*, std::optional<double>>, const char*> kinds[] = {
        {{"O", -5}, "GS"}, {{"O", 0}, "RG"},  {{"O", std::nullopt}, "??"}, {{"R", {}}, "RA"},
        {{"G", {}}, "GN"}, {{"K", {}}, "KK"}, {{"A", {}}, "KO"},           {{"D", {}}, "BE"},
        {{"X", {}}, "??"}, {{"", {}}, "??"},
    };
    for (const auto& [in, code] : kinds)
        EXPECT_EQ(opkennf(in.first, in.second), code) << in.first;
}

// The steps build on each other, as variables stay set in the session. They prove the order in
// which the amount is looked for: the argument, then a numeric `opbetrag`, then `opsaldo`.
TEST(OpenItems, KindAmountFromTheCallersVariables) {
    TestInstallation inst;
    auto ctx = contextFor(inst);
    EXPECT_EQ(evaluate(*ctx, "opkennf('O')"), Value::character("??"));
    ctx->session().setVariable("opsaldo", Value::numeric(-3));
    EXPECT_EQ(evaluate(*ctx, "opkennf('O')"), Value::character("GS"));
    // `opsaldo` is still −3 here, so "RG" shows that `opbetrag` is preferred.
    ctx->session().setVariable("opbetrag", Value::numeric(12));
    EXPECT_EQ(evaluate(*ctx, "opkennf('O')"), Value::character("RG"));
    EXPECT_EQ(evaluate(*ctx, "opkennf('O', -1)"), Value::character("GS"));
    ctx->session().setVariable("opbetrag", Value::character("x"));  // not numeric: opsaldo
    EXPECT_EQ(evaluate(*ctx, "opkennf('O')"), Value::character("GS"));
}

TEST(OpenItems, Texts) {
    // The bytes 0x11 to 0x14 mark the parts of the text. In the plain form a mark or carriage
    // return after visible text becomes " / ", so the "\r" and 0x12 in a row give two of them.
    // Before the first visible text they give nothing, while blanks are kept.
    const std::string marked = "\x11Meier GmbH\r\x12 0511 123\x13";
    EXPECT_EQ(Plain_OpText(marked), "Meier GmbH /  /  0511 123 / ");
    EXPECT_EQ(Plain_OpText("\r\n  \rA\rB"), "  A / B");
    // With marks, a part runs from its mark to the next mark or line end and keeps its blanks, as
    // the telephone number shows. Parts without a mark stay empty.
    const OpTextParts parts = Extract_OpText(marked);
    EXPECT_EQ(parts.name, "Meier GmbH");
    EXPECT_EQ(parts.telephone, " 0511 123");
    EXPECT_EQ(parts.account, "");
    EXPECT_EQ(parts.bank, "");
    // Without marks the lines are taken in order and trimmed. The telephone number is cut to 79
    // characters: "0511 " has 5, which leaves 74 of the 100 nines.
    const OpTextParts plain = Extract_OpText(" Meier \r 0511 " + std::string(100, '9'));
    EXPECT_EQ(plain.name, "Meier");
    EXPECT_EQ(plain.telephone, "0511 " + std::string(74, '9'));
    // A single mark is enough to switch off the reading by lines, so the text before it does not
    // become the name. The literal is split because "B" and "a" are hex digits and would otherwise
    // be read as part of the escape.
    EXPECT_EQ(Extract_OpText("vor dem Marker\x14"
                             "Bank")
                  .bank,
              "Bank");
    EXPECT_EQ(Extract_OpText("vor dem Marker\x14"
                             "Bank")
                  .name,
              "");
}

// The blanks around " XY " are dropped on reading, so the one in the result is the appended one. A
// missing key gives just that blank.
TEST(OfficeSettings, OptionStrings) {
    TestInstallation inst;
    inst.writeFile("TILVERO.INI", "[OPTIONS]\r\nFILEOPTIONS=ABC\r\nPROCOPTIONS= XY \r\n");
    auto ctx = contextFor(inst);
    EXPECT_EQ(Get_FileOptions(*ctx), "ABC ");
    EXPECT_EQ(Get_MenuOptions(*ctx), " ");
    EXPECT_EQ(Get_ProcOptions(*ctx), "XY ");
}

TEST(OfficeSettings, SecurityValues) {
    // 1023 sets the ten low bits and nothing above, so the days are capped from 1023 to 999 and
    // the discount is 0. In 130047 both parts are full, and 127 percent is capped to 100. The
    // empty file must give the defaults.
    struct Case {
        const char* ini;
        double mask;
        int days, discount;
    } cases[] = {
        {"[OPTIONS]\r\nSecurity2=25607\r\n", 0, 7, 25},
        {"[OPTIONS]\r\nSecurity1=12\r\nSecurity2=1023\r\n", 12, 999, 0},
        {"[Staff]\r\nSecurity=0000000005,0000102500\r\n", 5, 100, 100},  // 100 × 1024 + 100
        {"[Staff]\r\nSecurity=3,130047\r\n", 3, 999, 100},               // 127 × 1024 + 1023
        {"", 0, 7, 25},
    };
    for (const Case& c : cases) {
        TestInstallation inst;
        inst.writeFile("TILVERO.INI", c.ini);
        auto ctx = contextFor(inst);
        EXPECT_EQ(GetSecurityMask(*ctx), 0);  // outside the cash-point program
        EXPECT_EQ(GetSecurityDaysBack(*ctx), 999);
        EXPECT_EQ(GetSecurityDiscount(*ctx), 100);
        // The same context now has to answer from the settings file, so the switch is looked up on
        // every call and not kept from the first.
        ctx->globals().istilvero = true;
        EXPECT_EQ(GetSecurityMask(*ctx), c.mask) << c.ini;
        EXPECT_EQ(GetSecurityDaysBack(*ctx), c.days) << c.ini;
        EXPECT_EQ(GetSecurityDiscount(*ctx), c.discount) << c.ini;
        // Holds also for the cases that began without the section, because the fallback writes the
        // values back.
        EXPECT_NE(readAll(inst.path("TILVERO.INI")).find("[Staff]"), std::string::npos);
    }
    TestInstallation inst;
    inst.writeFile("TILVERO.INI", "[OPTIONS]\r\nSecurity2=25607\r\n");
    auto ctx = contextFor(inst);
    ctx->globals().istilvero = true;
    // Called only for its side effect: one reading must store both numbers, including the mask
    // that was missing from the file.
    GetSecurityDaysBack(*ctx);
    EXPECT_NE(readAll(inst.path("TILVERO.INI")).find("Security=0000000000,0000025607\r\n"),
              std::string::npos);
}

// The flag selects the longer group name. Numbers without a group, such as 0, 10 and 1099, give an
// empty text and no error.
TEST(PaymentNames, GroupsAndWeekdays) {
    EXPECT_EQ(PM_Group(403), "Gutschein");
    EXPECT_EQ(PM_Group(403, true), "Gutschein/Gutschrift");
    EXPECT_EQ(PM_Group(1), "BAR");
    EXPECT_EQ(PM_Group(9, true), "Zahlarten-Trennung");
    EXPECT_EQ(PM_Group(10), "");
    EXPECT_EQ(PM_Group(0), "");
    EXPECT_EQ(PM_Group(1099), "");
    // Sunday answers to both 0 and 7; fractions and numbers outside that range give an empty name.
    const std::map<double, std::string> days = {{0, "Sonntag"}, {7, "Sonntag"}, {3, "Mittwoch"},
                                                {6, "Samstag"}, {8, ""},        {-1, ""},
                                                {2.5, ""}};
    for (const auto& [n, name] : days)
        EXPECT_EQ(wotag(n), name) << n;
}

TEST(ArticleFamily, SeparatorRule) {
    // Positions count from 1. The second row agrees up to the hyphen and still fails, so the later
    // separator "/" is the one that decides; what follows it may differ, as in the first row.
    const struct {
        const char *a, *b;
        int n;
        bool same;
    } cases[] = {
        {"12-45/78", "12-45/99", 1, true},   // "/" at position 6 in both, "-" at 3
        {"12-45/78", "12-46/78", 1, false},  // differ before the separator
        {"12-456", "123-45", 1, false},      // "-" at positions 3 and 4
        {" ab-1 ", "AB-1", 1, true},         // trimmed and upper-cased
        {"AB-1", "AC-1", 1, false},
        {"AB-1", "AC-1", 0, false},    // n outside 1 … 18 counts as 1
        {"-12", "-13", 1, false},      // a separator in position 1 does not count
        {"AB12", "AB13", 2, false},    // no separator
        {"AB-12", "AB-13", 5, false},  // differ within the first n characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameArtGrp(c.a, c.b, c.n), c.same) << c.a << " " << c.b;
}

// Both children append to the same path at once. The long body makes a torn or mixed line show up
// in the comparison, and the final count shows a lost one.
TEST(ProgramLog, LinesFromTwoProcessesStayWhole) {
    TestInstallation inst;
    inst.makeDir("log");
    auto ctx = contextFor(inst);
    ctx->globals().logdir = inst.path("log");
    const std::string path = programLogPath(*ctx);
    EXPECT_EQ(path.substr(path.size() - 4), ".LOG");

    const int lines = 500;
    const std::string body(300, 'x');
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = fork();
        if (children[p] == 0) {
            for (int i = 0; i < lines; ++i)
                WriteLog(*ctx, "P" + std::to_string(p) + body);
            // Ends the child at once, without the destructors of `ctx` and `inst`, which are the
            // parent's to run, and without going on into the rest of the test.
            _exit(0);
        }
    }
    // Both writers must be done before the file is read, or the count would fall short.
    for (pid_t c : children)
        waitpid(c, nullptr, 0);

    std::istringstream log(readAll(path));
    std::string line;
    int count = 0;
    while (std::getline(log, line)) {
        ++count;
        // `getline` takes away the line feed, so a carriage return must be left at the end.
        ASSERT_EQ(line.back(), '\r');
        const auto colon = line.find(":  P");
        ASSERT_NE(colon, std::string::npos) << line;
        // The 5 skips colon, two blanks, "P" and the process digit; the rest must be one whole
        // body.
        EXPECT_EQ(line.substr(colon + 5), body + "\r");
        EXPECT_EQ(line.substr(2, 1), ".") << line;  // the German date comes first
    }
    EXPECT_EQ(count, 2 * lines);
}

// The parent folder of `logdir` is never created. The direct call must not throw, and the
// expression function still reports true.
TEST(ProgramLog, AnUnwritableFolderIsIgnored) {
    TestInstallation inst;
    auto ctx = contextFor(inst);
    ctx->globals().logdir = inst.path("missing/folder");
    EXPECT_NO_THROW(WriteLog(*ctx, "text"));
    EXPECT_EQ(evaluate(*ctx, "WriteLog('text')"), Value::logical(true));
}

}  // namespace
}  // namespace portiva
