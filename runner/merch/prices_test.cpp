/*
 * Checks the price functions mostly through expression texts such as "MwstBetr(119, 19)", so
 * argument handling and default values are tested together with the arithmetic. The fixture builds
 * an installation and a runner context and registers the functions; `eval` parses and evaluates
 * one text, and `number` reads the result as a double. gtest makes a new fixture for each test, so
 * a changed global or an opened rounding table does not reach the next one. The cases are tables
 * of input and expected result, and a mismatch prints its input.
 */
#include "runner/merch/prices.h"

#include <gtest/gtest.h>

#include "runner/core/runner_context.h"
#include "runner/merch/merch_functions.h"
#include "tests/support/test_installation.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/table/field_list.h"
#include "xbase/table/table.h"

namespace portiva {
namespace {

using samples::TestInstallation;
using xbase::Value;

class PricesTest : public ::testing::Test {
  protected:
    // The functions have to be registered before the first `eval`, because expressions look them
    // up in this context. The decimal comma set here does not touch expression texts, which write
    // numbers with a point.
    PricesTest() {
        RunnerOptions o;
        o.baseDirectory = inst_.base();
        o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
        o.sessionSequenceFile = inst_.path("seq");
        ctx_ = std::make_unique<RunnerContext>(std::move(o));
        registerMerchFunctions(ctx_->functions(), *ctx_);
    }
    Value eval(const std::string& text) {
        return xbase::Expression::parse(text).evaluate(ctx_->evalContext());
    }
    double number(const std::string& text) { return eval(text).asDouble(); }

    // A rounding table with rows (rangelo, rangehi, calctyp, value), opened as "rounding".
    void openRounding(const std::vector<std::tuple<int, int, const char*, int>>& rows) {
        const std::string path = inst_.path("rounding.dbf");
        xbase::Table::create(ctx_->session().fileSystem(), path,
                             xbase::parseFieldList("rangelo N(8,0), rangehi N(8,0), calctyp C(1), "
                                                   "value N(8,0)"),
                             {xbase::Layout::Plain});
        // `RoundCalc` finds the table by this alias, not by its path. The table stays open after
        // the helper returns, and the ranges and values in its rows are whole cents.
        xbase::WorkArea& area = ctx_->session().use(path, "rounding");
        for (const auto& [lo, hi, type, value] : rows) {
            area.append({{"rangelo", Value::numeric(lo)},
                         {"rangehi", Value::numeric(hi)},
                         {"calctyp", Value::character(type)},
                         {"value", Value::numeric(value)}});
        }
    }

    // Declared before `ctx_` because the constructor takes its paths from it, and so that it is
    // destroyed after the context.
    TestInstallation inst_;
    std::unique_ptr<RunnerContext> ctx_;
};

TEST_F(PricesTest, VatAndCurrency) {
    // The VAT contained in 10 at 7 % is 10 * 7 / 107 = 0.654, hence 0.65. `BruttoBetr` takes the
    // default rate when the rate is left out and also when it is a text. With no decimals,
    // `CalcPerc(3, 4, 0)` rounds 33.33 to 33.
    const std::pair<const char*, double> cases[] = {
        {"MwstBetr(119, 19)", 19.00}, {"NettoBetr(119, 19)", 100.00},
        {"BruttoBetr(100)", 119.00},  {"BruttoBetr(100, 'x')", 119.00},
        {"MwstBetr(10, 7)", 0.65},    {"NettoBetr(-119, 19)", -100.00},
        {"dm2eu(100)", 51.13},        {"eu2dm(100)", 195.58},
        {"Local2Std(100)", 51.13},    {"LocalPrice(100)", 195.58},
        {"EuroPrice(1.005)", 1.01},   {"Euro2Std(2.675)", 2.68},
        {"EuroPrice(-1.005)", -1.01}, {"EuroPrice(1234567.125)", 1234567.13},
        {"CalcPerc(80, 100)", 25.00}, {"HSpanne(80, 100)", 20.00},
        {"CalcPerc(3, 4, 0)", 33},    {"CalcPerc(0, 4)", 0},
        {"HSpanne(5, 0)", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(number(text), expected) << text;
    // The default rate is read at each call and not fixed at registration, so 100 now becomes 107.
    // A text as the amount is an error, unlike a text as the rate above.
    ctx_->globals().defaultvat = 7;
    EXPECT_DOUBLE_EQ(number("BruttoBetr(100)"), 107.00);
    EXPECT_THROW(eval("MwstBetr('119')"), xbase::Error);
}

TEST_F(PricesTest, RoundingTypes) {
    // Type 2 takes 12.33 / 2 = 6.165, rounds to 6.17 and gives 12.34; type 5 takes 12.31 / 2 =
    // 6.155, rounds to 6.2 and gives 12.40. No table is open in this test, so a missing type and
    // type 9 both round to 0.01.
    const std::pair<const char*, double> cases[] = {
        {"RoundCalc(12.34, 3)", 12.35}, {"RoundCalc(12.32, 3)", 12.30},
        {"RoundCalc(12.34, 4)", 12.30}, {"RoundCalc(12.80, 6)", 13.00},
        {"RoundCalc(12.346)", 12.35},   {"RoundCalc(12.346, 9)", 12.35},
        {"RoundCalc(12.33, 2)", 12.34}, {"RoundCalc(12.29, 5)", 12.20},
        {"RoundCalc(12.31, 5)", 12.40}, {"RoundCalc(12.49, 7)", 12.00},
        {"RoundCalc(12.50, 7)", 13.00}, {"RoundCalc(-12.34, 3)", -12.35},
        {"RoundCalc(1.005, 1)", 1.01},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(number(text), expected) << text;
}

TEST_F(PricesTest, RoundingTable) {
    // The ranges overlap on purpose: 1220 cents lie in the first and the second row, and the
    // narrower second one raises them to 1250. The row from 4000 to 3000 has the smallest width of
    // all, yet 4444 must still be decided by the first row and give 4440.
    openRounding({
        {0, 100000, "N", 10},     // wide: nearest 0.10
        {1000, 1999, "U", 50},    // 10.00 … 19.99 up to 0.50
        {2000, 2999, "D", 100},   // 20.00 … 29.99 down to 1.00
        {3000, 3999, "F", 3995},  // fixed 39.95
        {4000, 3000, "F", 1},     // an empty range never applies
        {5000, 5999, "X", 1},     // unknown type: unchanged
    });
    const std::pair<const char*, double> cases[] = {
        {"RoundCalc(12.20)", 12.50},     {"RoundCalc(12.50)", 12.50},  // a multiple stays
        {"RoundCalc(12.51)", 13.00},     {"RoundCalc(20.99)", 20.00}, {"RoundCalc(21.00)", 21.00},
        {"RoundCalc(31.10)", 39.95},     {"RoundCalc(44.44)", 44.40}, {"RoundCalc(55.55)", 55.55},
        {"RoundCalc(1234.56)", 1234.56},  // no record: unchanged
        {"RoundCalc(12.34, 3)", 12.35},   // a fixed type ignores the table
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(number(text), expected) << text;
    // Record 3 covers 20.00 to 29.99 while 12.20 is decided by record 2, so the position can only
    // be 3 afterwards if it was restored.
    xbase::WorkArea& area = *ctx_->session().area("rounding");
    area.goTo(3);
    eval("RoundCalc(12.20)");
    EXPECT_EQ(area.recno(), 3u);  // the caller's position is kept
}

TEST_F(PricesTest, CurrencySymbols) {
    const std::pair<const char*, const char*> cases[] = {
        {"EUR", "\x80"}, {"EURO", "\x80"}, {"USD", "$"}, {"NZD", "$"},    {"GBP", "\xA3"},
        {"CYP", "\xA3"}, {"CHF", " "},     {"DKK", "K"}, {"SEK", "\xA4"}, {"", "\xA4"},
    };
    for (const auto& [code, symbol] : cases)
        EXPECT_EQ(Get_CurSymbol(code), symbol) << code;
    // A number as argument gives an empty text through the expression function, whereas an empty
    // code passed directly gives the general sign.
    EXPECT_EQ(eval("Get_CurSymbol(5)"), Value::character(""));
    ctx_->globals().gccurrency = "GBP";
    eval("Set_CurSymbol()");
    EXPECT_EQ(ctx_->globals().gccursymbol, "\xA3");
}

}  // namespace
}  // namespace portiva
