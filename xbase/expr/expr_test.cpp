// The expression language against a context with variables and two work areas: precedence,
// text comparison under both exact settings, dates, nulls, names and the errors.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "xbase/base/error.h"
#include "xbase/expr/expr_cache.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/expr/expr_format.h"
#include "xbase/functions/functions.h"
#include "xbase/expr/quote.h"

namespace xbase {
namespace {

// The view ends at the first zero byte of s, so a text with an embedded zero can't be expected
// through this helper.
Value C(const char* s) {
    return Value::character(std::string_view(s));
}
Value N(double d) {
    return Value::numeric(d);
}
Value L(bool b) {
    return Value::logical(b);
}
Value D(int y, int m, int d) {
    return Value::date(julianDayFromCivil(y, m, d));
}
// A date-time is the day number times kMsPerDay plus the milliseconds of the day. For 10:20:30 the
// second part is ((10 * 60 + 20) * 60 + 30) * 1000 = 37230000.
Value T(int y, int m, int d, int h, int mi, int s) {
    return Value::dateTime(julianDayFromCivil(y, m, d) * kMsPerDay +
                           ((h * 60 + mi) * 60 + s) * 1000LL);
}
// A default-constructed Value is null. The tables compare with it through C++ equality, where two
// nulls are equal; the language's own = gives null instead, as in .NULL. = 1.
const Value NUL;

struct Case {
    const char* text;
    Value expected;
};

// Shows a value with its type for failure messages.
std::string show(const Value& v) {
    // quoteValue makes control bytes and trailing blanks visible, but throws for a value without a
    // literal, such as an infinite number. Inside check such a throw lands in the catch and still
    // counts as a failure.
    return std::string(1, typeLetter(v.type())) + ":" + quoteValue(v);
}

class ExprTest : public ::testing::Test {
  protected:
    // menge exists three times with different values, 150 in art, 3 in lief and 7 as a variable,
    // so a name bound to the wrong place shows up as a wrong number. The tests rely on art being
    // the current area until selectArea is called.
    ExprTest() {
        ctx.setField("art", "menge", N(150));
        ctx.setField("art", "filiale", C(" 15"));
        // The three trailing blanks matter: the comparison, the "-" operator and the display tests
        // each depend on them.
        ctx.setField("art", "name", C("M\xFCller   "));
        ctx.setField("lief", "name", C("Lieferant"));
        ctx.setField("lief", "menge", N(3));
        ctx.setVariable("menge", N(7));
        ctx.setVariable("a", L(true));
        ctx.setVariable("b", L(false));
        ctx.setVariable("leer", NUL);
        // A fixed clock makes DATE(), TIME() and DATETIME() predictable.
        ctx.setNow(T(2024, 1, 31, 10, 20, 30));
    }

    // Parses anew on each call and returns the result by value, because the temporary expression
    // is gone once the call returns.
    Value eval(std::string_view text) { return Expression::parse(text).evaluate(ctx); }

    // An Error is turned into a failure of its own case, so the remaining rows still run; the
    // trace adds the expression text to the message.
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            try {
                const Value got = eval(c.text);
                EXPECT_EQ(got, c.expected) << show(got) << " expected " << show(c.expected);
            } catch (const Error& e) {
                ADD_FAILURE() << "Error " << e.number() << ": " << e.what();
            }
        }
    }

    // Covers parsing and evaluation alike, since eval does both. Returns 0 when nothing was thrown
    // and then leaves message untouched.
    int errorOf(std::string_view text, std::string* message = nullptr) {
        try {
            eval(text);
        } catch (const Error& e) {
            if (message) *message = e.what();
            return e.number();
        }
        return 0;
    }

    // Googletest builds a new fixture for each test, so settings, fields and the selected area
    // changed in one test don't reach the next.
    SimpleContext ctx;
};

// The rows where another grouping would give another result fix the rules. 2^3^2 groups from the
// left, 8^2 = 64 and not 2^9 = 512. Unary minus binds tighter than ^, so -2^2 is 4. % binds looser
// than *, so 7%3*2 is 7 % 6 = 1.
TEST_F(ExprTest, Precedence) {
    // The result of % takes the sign of the divisor: -5 % 3 is 1 and 5 % -3 is -1. AND comes
    // before OR, so .T. OR .F. AND .F. is true. NOT takes in a whole comparison, so not 1 = 1 is
    // false. In a.and.b the dots belong to the operator and don't make a an alias.
    check({
        {"2+3*4", N(14)},
        {"(2+3)*4", N(20)},
        {"10-4-3", N(3)},
        {"2^3^2", N(64)},
        {"2**3", N(8)},
        {"-2^2", N(4)},
        {"2^-1", N(0.5)},
        {"7%3*2", N(1)},
        {"2*7%3", N(2)},
        {"-5 % 3", N(1)},
        {"5 % -3", N(-1)},
        {"1+2=3 AND 2<1 OR .T.", L(true)},
        {".T. OR .F. AND .F.", L(true)},
        {"NOT .T. OR .T.", L(true)},
        {"!.F. AND .F.", L(false)},
        {".NOT. 1=2 .AND. .T.", L(true)},
        {"not 1 = 1", L(false)},
        {"a.and.b", L(false)},
        {"a.or.b", L(true)},
        {"1 # 2", L(true)},
        {"1 <> 1", L(false)},
        {"1 != 1", L(false)},
        {"3 >= 3 AND 3 <= 3 AND 2 < 3 AND 3 > 2", L(true)},
    });
}

// With exact off, = looks no further than the length of the right text, so "ABC" = "AB" holds but
// not the reverse. The ordering operators follow suit: "ABC" > "AB" is false and >= is true. ==
// ignores trailing blanks but accepts no prefix. Order goes by unsigned byte value: "a" (97) is
// not below "B" (66), and 0xE4 lies above "z".
TEST_F(ExprTest, TextComparisonFollowsExactSetting) {
    const std::vector<Case> inexact = {
        {"\"ABC\" = \"AB\"", L(true)},   {"\"AB\" = \"ABC\"", L(false)},
        {"\"ABC\" == \"AB\"", L(false)}, {"\"AB\" == \"AB  \"", L(true)},
        {"\"ABC\" = \"\"", L(true)},     {"\"AB\" = \"AB \"", L(true)},
        {"\"ABC\" != \"AB\"", L(false)}, {"\"ABC\" > \"AB\"", L(false)},
        {"\"ABC\" >= \"AB\"", L(true)},  {"\"AB\" < \"ABC\"", L(true)},
        {"\"a\" < \"B\"", L(false)},     {"\"\xE4\" > \"z\"", L(true)},
        {"\"AB\" $ \"XABY\"", L(true)},  {"\"\" $ \"abc\"", L(false)},
        {"\"ab\" $ \"AB\"", L(false)},   {"name = 'M\xFC'", L(true)},
    };
    check(inexact);
    // Parsing gets no context, so the setting takes effect during evaluation. With exact on, a
    // prefix no longer matches, while trailing blanks are still ignored: name with its three
    // blanks equals 'Müller'.
    ctx.mutableSettings().exact = true;
    check({
        {"\"ABC\" = \"AB\"", L(false)},
        {"\"AB \" = \"AB\"", L(true)},
        {"\"AB\" = \"AB  \"", L(true)},
        {"\"ABC\" > \"AB\"", L(true)},
        {"\"ABC\" == \"AB\"", L(false)},
        {"name = 'M\xFC'", L(false)},
        {"name = 'M\xFCller'", L(true)},
    });
}

// "-" joins two texts and moves the trailing blanks of the left one to the end, so "AB  " - "CD"
// keeps its length of six. Inside brackets quotes are ordinary characters, and a doubled quote
// stays doubled.
TEST_F(ExprTest, TextOperators) {
    check({
        {"\"A\" + 'B' + [C]", C("ABC")},
        {"\"AB  \" - \"CD\"", C("ABCD  ")},
        {"name - '!'", C("M\xFCller!   ")},
        {"[say \"hi\"] + ['it''s']", C("say \"hi\"'it''s'")},
    });
}

// A number added to a date counts days, while one added to a date-time counts seconds: 10:20:30 +
// 60 gives 10:21:30, and 10:20:30 minus 10:00:00 gives 20 * 60 + 30 = 1230. February 2024 has 29
// days, which the rows around 1 March depend on. A date equals the date-time at its midnight.
TEST_F(ExprTest, Dates) {
    check({
        {"{^2024-01-31} + 1", D(2024, 2, 1)},
        {"1 + {^2024-01-31}", D(2024, 2, 1)},
        {"{^2024-03-01} - 1", D(2024, 2, 29)},
        {"{^2024-03-01} - {^2024-02-01}", N(29)},
        {"{^2024-01-31} > {^2023-12-31}", L(true)},
        {"{} = {  .  .    }", L(true)},
        {"{^2024-01-31 10:20:30} + 60", T(2024, 1, 31, 10, 21, 30)},
        {"{^2024-01-31 10:20:30} - {^2024-01-31 10:00:00}", N(1230)},
        {"{^2024-01-31 10:20:30pm}", T(2024, 1, 31, 22, 20, 30)},
        {"{^2024-01-31} = DTOT({^2024-01-31})", L(true)},
        {"DATE()", D(2024, 1, 31)},
        {"TIME()", C("10:20:30")},
        {"DATETIME()", T(2024, 1, 31, 10, 20, 30)},
        {"DATE(2024, 2, 29)", D(2024, 2, 29)},
    });
}

// AND and OR give a definite answer when the other operand settles it: .F. decides an AND and .T.
// an OR, on either side of the null for AND. IIF takes a null condition as false. INLIST reports a
// match even with a null in the list; without a match that null leaves the answer open, so the
// result is null.
TEST_F(ExprTest, NullsPropagate) {
    check({
        {".NULL. + 1", NUL},
        {"leer * 2", NUL},
        {".NULL. = 1", NUL},
        {"\"a\" + .NULL.", NUL},
        {".NULL. AND .F.", L(false)},
        {".F. AND .NULL.", L(false)},
        {".NULL. AND .T.", NUL},
        {".NULL. OR .T.", L(true)},
        {".NULL. OR .F.", NUL},
        {"NOT .NULL.", NUL},
        {"-leer", NUL},
        {"ISNULL(leer)", L(true)},
        {"ISNULL(NULL)", L(true)},
        {"NVL(leer, 5)", N(5)},
        {"UPPER(.NULL.)", NUL},
        {"IIF(.NULL., 1, 2)", N(2)},
        {"EMPTY(.NULL.)", L(false)},
        {"VARTYPE(.NULL.)", C("X")},
        {"INLIST(.NULL., 1)", NUL},
        {"INLIST(3, 1, .NULL.)", NUL},
        {"INLIST(1, 1, .NULL.)", L(true)},
        {"BETWEEN(1, .NULL., 2)", NUL},
    });
}

// The prefix m, written with a dot or an arrow and in either case, reaches the variable that a
// field of the same name hides.
TEST_F(ExprTest, NamesResolveThroughTheContext) {
    check({
        {"menge", N(150)},  // the field of the current area wins over the variable
        {"m.menge", N(7)},
        {"M->menge", N(7)},
        {"MENGE * 2", N(300)},
        {"art.menge", N(150)},
        {"lief.menge", N(3)},
        {"lief->menge", N(3)},
        {"lief -> name", C("Lieferant")},
        {"menge > 100 AND filiale >= \" 10\" AND filiale <= \" 20\"", L(true)},
    });
    // Changing the area rebinds the bare name but not the qualified one: art.menge + menge becomes
    // 150 + 3 = 153.
    ctx.selectArea("lief");
    check({{"menge", N(3)}, {"art.menge + menge", N(153)}});
}

// The expression is parsed once and run on changing records, so whatever it remembers about where
// a name lives must not include the value found there.
TEST_F(ExprTest, ParsedExpressionIsReusedAcrossRecords) {
    const Expression e = Expression::parse("menge > 100 AND filiale >= ' 10' AND filiale <= ' 20'");
    const std::vector<std::pair<Value, Value>> records = {
        {N(150), C(" 15")}, {N(50), C(" 15")}, {N(150), C(" 21")}, {N(101), C(" 10")}};
    // The second record fails on menge and the third on filiale, " 21" being above " 20". The
    // fourth sits exactly on the lower text bound, which counts as inside.
    const bool expected[] = {true, false, false, true};
    for (std::size_t i = 0; i < records.size(); ++i) {
        ctx.setField("art", "menge", records[i].first);
        ctx.setField("art", "filiale", records[i].second);
        EXPECT_EQ(e.evaluateCondition(ctx), expected[i]) << i;
    }
    // A copy evaluates on its own.
    const Expression copy = e;
    // The context still holds the last record, 101 and " 10", so the copy has to answer true.
    EXPECT_TRUE(copy.evaluateCondition(ctx));
    EXPECT_EQ(copy.text(), e.text());
}

// Currency is counted in ten-thousandths, and a result mixed from currency and a number stays
// currency: $1.5 + 1 is 2.5, or 25000 units. The blank date and the blank date-time are the zero
// values of their types.
TEST_F(ExprTest, Literals) {
    check({
        {".5 + 1.", N(1.5)},
        {"1e3", N(1000)},
        {"$1.5 + 1", Value::currencyUnits(25000)},
        {"$10 / 4", Value::currencyUnits(25000)},
        {".T. = .Y.", L(true)},
        {".f.", L(false)},
        {"{:}", Value::dateTime(0)},
        {"{}", Value::date(0)},
        {"{^2024/1/5}", D(2024, 1, 5)},
    });
}

// An error at the end of the text points one past the last character, so "1 +" with its three
// characters gives 4 and the empty text gives 1. An unclosed text or an impossible date is
// reported where the literal starts. In "a ++* 2" the second + passes as a sign, so the * at 5 is
// the one refused.
TEST_F(ExprTest, SyntaxErrorsGivePosition) {
    const struct {
        const char* text;
        int position;
    } cases[] = {
        {"1 +", 4},           {"(1", 3},      {"\"abc", 1}, {"1 2", 3},
        {"{^2024-02-30}", 1}, {"a ++* 2", 5}, {"", 1},      {"f(1,", 5},
        {"1 & 2", 3},         {"x.", 2},      {"12abc", 3}, {"art.menge(1)", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string message;
        EXPECT_EQ(errorOf(c.text, &message), err::kSyntax);
        // The colon is part of the searched text, so that position 1 can't be mistaken for 10 or
        // 12.
        EXPECT_NE(message.find("Position " + std::to_string(c.position) + ":"), std::string::npos)
            << message;
    }
}

// Neighbouring rows separate similar failures. m.name fails although art has a field name, because
// the prefix m looks at variables alone. An unknown field in a known area and an unknown area give
// different numbers. A wrong operand type is a type mismatch, while a function refusing its
// argument, as in UPPER(1), is an invalid argument. 10^400 is beyond the range of a double.
TEST_F(ExprTest, RuntimeErrorsCarryTheirNumbers) {
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"nope + 1", err::kVariableNotFound},
        {"m.name", err::kVariableNotFound},
        {"art.nope", err::kVariableNotFound},
        {"nirgends.menge", err::kAliasNotFound},
        {"1 + \"a\"", err::kTypeMismatch},
        {"\"a\" * 2", err::kTypeMismatch},
        {".T. AND 1", err::kTypeMismatch},
        {"IIF(1, 2, 3)", err::kTypeMismatch},
        {"1 = \"1\"", err::kTypeMismatch},
        {"{^2024-01-01} + {^2024-01-01}", err::kTypeMismatch},
        {"-\"a\"", err::kTypeMismatch},
        {"1 $ \"1\"", err::kTypeMismatch},
        {"NOFUNC(1)", err::kFunctionNotFound},
        {"LEFT(\"a\")", err::kTooFewArguments},
        {"CHR(1, 2)", err::kTooManyArguments},
        {"ICASE(.T.)", err::kTooFewArguments},
        {"ICASE(1, 2)", err::kTypeMismatch},
        {"CHR(300)", err::kInvalidArgument},
        {"UPPER(1)", err::kInvalidArgument},
        {"1/0", err::kDivisionByZero},
        {"1 % 0", err::kDivisionByZero},
        {"10^400", err::kNumericOverflow},
        {"SEEK(1)", err::kNoTable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(errorOf(c.text), c.number);
    }
}

// The branches not taken hold 1/0 or an unknown name, so evaluating one would raise an error that
// check reports. ICASE with an odd number of arguments uses the last one when no condition holds;
// with an even number it then gives null.
TEST_F(ExprTest, OnlyTheChosenBranchIsEvaluated) {
    check({
        {"IIF(.T., 1, 1/0)", N(1)},
        {"IIF(.F., nope, 'x')", C("x")},
        {".F. AND 1/0 = 1", L(false)},
        {".T. OR nope", L(true)},
        {"ICASE(.F., 1, .T., 2)", N(2)},
        {"ICASE(.F., 1, 3)", N(3)},
        {"ICASE(.F., 1)", NUL},
        {"ICASE(.T., 1, 1/0, 2)", N(1)},
        {"ICASE(.F., 1/0, .T., 'x', nope)", C("x")},
    });
}

// The parser has to give up at a depth limit, before nested calls use up the stack. The result
// must be an ordinary syntax error that callers can catch.
TEST_F(ExprTest, DeepNestingIsRefusedNotCrashing) {
    std::string deep(100000, '(');
    deep += "1";
    deep += std::string(100000, ')');
    EXPECT_EQ(errorOf(deep), err::kSyntax);
    // A long sum has no parentheses but still builds a chain of nodes, each being the left operand
    // of the next, so it has to run into a limit as well.
    std::string longSum = "1";
    for (int i = 0; i < 100000; ++i)
        longSum += "+1";
    EXPECT_EQ(errorOf(longSum), err::kSyntax);
    // The limit must leave room for ordinary long expressions: 300 additions pass and give 1 + 300
    // = 301.
    std::string fine = "1";
    for (int i = 0; i < 300; ++i)
        fine += "+1";
    EXPECT_EQ(eval(fine), N(301));
}

TEST_F(ExprTest, DisplayTextAsTheQuestionMarkCommandShowsIt) {
    // s refers to the settings inside ctx, so the changes made further down through
    // mutableSettings show in the later calls.
    const EvalSettings& s = ctx.settings();
    // A literal keeps the decimals it was written with, and 1.25 * 2 shows two because of its
    // factor. 10/3 is cut by the decimals setting instead, as the change to 4 below confirms.
    // Currency shows four places.
    EXPECT_EQ(displayText(eval("1.5"), s), "1.5");
    EXPECT_EQ(displayText(eval("10/3"), s), "3.33");
    EXPECT_EQ(displayText(eval("1.25 * 2"), s), "2.50");
    EXPECT_EQ(displayText(Value::integer(-5), s), "-5");
    EXPECT_EQ(displayText(eval("$1.5"), s), "1.5000");
    EXPECT_EQ(displayText(eval("{^2024-01-31}"), s), "31.01.2024");
    EXPECT_EQ(displayText(eval("{^2024-01-31 08:05:09}"), s), "31.01.2024 08:05:09");
    EXPECT_EQ(displayText(eval("{}"), s), "  .  .    ");
    EXPECT_EQ(displayText(eval("1 = 1"), s), ".T.");
    EXPECT_EQ(displayText(eval(".NULL."), s), ".NULL.");
    EXPECT_EQ(displayText(eval("name"), s), "M\xFCller   ");
    ctx.mutableSettings().decimals = 4;
    ctx.mutableSettings().point = ',';
    ctx.mutableSettings().dateFormat = DateFormat::American;
    ctx.mutableSettings().century = false;
    EXPECT_EQ(displayText(eval("10/3"), s), "3,3333");
    EXPECT_EQ(displayText(eval("{^2024-01-31}"), s), "01/31/24");
}

// Many decimal fractions have no exact double: 2.675 is stored slightly below its written value,
// so rounding the binary value would give 2.67. The decimal reading has to win. A result of zero
// loses its minus sign, and a carry may add a digit, as from 999.995 to 1000.00.
TEST(ExprFormat, RoundsHalfAwayFromZeroOnTheDecimalForm) {
    EXPECT_EQ(fixedText(2.675, 2), "2.68");
    EXPECT_EQ(fixedText(-2.675, 2), "-2.68");
    EXPECT_EQ(fixedText(1.005, 2), "1.01");
    EXPECT_EQ(fixedText(0.285 * 10, 1), "2.9");
    EXPECT_EQ(fixedText(-0.004, 2), "0.00");
    EXPECT_EQ(fixedText(999.995, 2), "1000.00");
    EXPECT_EQ(fixedText(1e20, 0), "100000000000000000000");
    EXPECT_EQ(fixedText(0.5, 0), "1");
    // Negative places round to the left of the decimal point: -2 rounds to hundreds.
    EXPECT_EQ(roundHalfAway(1234.5, -2), 1200.0);
    EXPECT_EQ(roundHalfAway(-2.5, 0), -3.0);
    EXPECT_EQ(roundHalfAway(0.049, 1), 0.0);
    EXPECT_EQ(roundHalfAway(0.05, 1), 0.1);
}

// The decimal text of count / 10^places, built by appending only.
std::string decimalText(std::int64_t count, int places, bool negative) {
    std::string digits = std::to_string(count);
    std::string out = negative && count != 0 ? "-" : "";
    // The number of digits before the point, zero or negative when the value is below 1. For count
    // 5 and 3 places it is -2: the text starts with "0.", two zeros fill the gap and the digit
    // follows, giving 0.005.
    const int whole = static_cast<int>(digits.size()) - places;
    out.append(whole > 0 ? digits.substr(0, static_cast<std::size_t>(whole)) : std::string("0"));
    if (places > 0) {
        out.push_back('.');
        if (whole < 0) out.append(static_cast<std::size_t>(-whole), '0');
        out.append(digits.substr(static_cast<std::size_t>(whole > 0 ? whole : 0)));
    }
    return out;
}

TEST(ExprFormat, RoundingMatchesTheDecimalReading) {
    // x = n / 10^scale read from its decimal text; rounding to fewer places must give what
    // rounding that decimal text gives, halves away from zero.
    std::mt19937_64 rng(42);
    for (int i = 0; i < 20000; ++i) {
        // At most nine digits, well within the 15 significant digits that a double tells apart, so
        // x stands for exactly one such text.
        const std::int64_t n = static_cast<std::int64_t>(rng() % 1000000000);
        const int scale = static_cast<int>(rng() % 7);
        // Between 0 and scale, so the test doesn't ask for more places than the text has.
        const int decimals = static_cast<int>(rng() % (scale + 1));
        const bool negative = rng() % 2;
        const std::string text = decimalText(n, scale, negative);
        const double x = std::stod(text);
        std::int64_t divisor = 1;
        for (int k = decimals; k < scale; ++k)
            divisor *= 10;
        // Rounds the magnitude in integers, with the sign kept apart, which makes halves go away
        // from zero. For n = 2675, scale 3 and 2 decimals the divisor is 10: 267 remainder 5, and
        // 5 * 2 reaches 10, so q is 268, or 2.68. With divisor 1 the remainder is 0 and n stays as
        // it is.
        const std::int64_t q = n / divisor + ((n % divisor) * 2 >= divisor ? 1 : 0);
        const std::string expected = decimalText(q, decimals, negative);
        ASSERT_EQ(fixedText(x, decimals), expected) << text << " to " << decimals;
        ASSERT_EQ(roundHalfAway(x, decimals), std::stod(expected)) << text << " to " << decimals;
    }
}

TEST(ExprRobustness, RandomTextsParseOrFailWithErrorTenAndEvaluateOrFailWithAnError) {
    // Token soup: every text must either parse or give Error 10, and every parsed one must
    // evaluate or give an xbase::Error; nothing else may escape (no crash, no other throw).
    static const char* const kPieces[] = {
        "1",        "2.5",     "0",      "-",          "+",      "*",       "/",
        "%",        "^",       "**",     "=",          "==",     "!=",      "<",
        ">=",       "$",       "(",      ")",          ",",      " AND ",   " OR ",
        ".NOT.",    "!",       "'a'",    "\"",         "[",      "]",       "{^2024-01-31}",
        "{}",       ".T.",     ".NULL.", "x",          "m.x",    "t.f",     "t->f",
        "SUBSTR(",  "STR(",    "IIF(",   "ICASE(",     "CHR(",   "LEN(",    "TYPE(",
        "DATE()",   "BINTOC(", "PADL(",  "TRANSFORM(", "ROUND(", "1e308",   "$1.5",
        "{",        "}",       ".",      "->",         "#",      "NOFUNC(", "REPLICATE('ab', 3)",
        "GOMONTH(", "CTOD(",
    };
    SimpleContext ctx;
    ctx.setVariable("x", Value::numeric(3));
    ctx.setField("t", "f", Value::character("abc"));
    std::mt19937 rng(99);
    int parsed = 0;
    for (int i = 0; i < 30000; ++i) {
        // Pieces are joined without separators, so neighbours can merge into a new token: "1"
        // followed by "2.5" reads as 12.5.
        std::string text;
        const int count = 1 + static_cast<int>(rng() % 12);
        for (int k = 0; k < count; ++k)
            text += kPieces[rng() % std::size(kPieces)];
        std::optional<Expression> e;
        try {
            e.emplace(Expression::parse(text));
        } catch (const Error& err) {
            // Here err is the caught error, yet err::kSyntax still finds the namespace, because a
            // name in front of :: is not looked up among variables.
            ASSERT_EQ(err.number(), err::kSyntax) << text;
            continue;
        }
        ++parsed;
        try {
            // The value doesn't matter. An Error is an accepted outcome, while any other exception
            // leaves the test body and fails it.
            e->evaluate(ctx);
        } catch (const Error&) {
        }
    }
    EXPECT_GT(parsed, 500);  // the soup is not all syntax errors
}

TEST(ExprCacheTest, ParsesEachTextOnceAndDropsTheLeastRecentlyUsed) {
    SimpleContext ctx;
    ExpressionCache cache(2);
    // The address is kept to show that later calls return the same object and didn't parse again.
    // It may be used as long as its entry stays in the cache, which holds two.
    const Expression* first = &cache.get("1 + 1");
    EXPECT_EQ(&cache.get("1 + 1"), first);
    EXPECT_EQ(first->evaluate(ctx), Value::numeric(2));
    cache.get("2 + 2");
    cache.get("1 + 1");  // now the most recent
    cache.get("3 + 3");  // drops "2 + 2"
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(&cache.get("1 + 1"), first);
    // A text that doesn't parse throws again on the second request, so a failure is not stored as
    // a result, and the size stays at two.
    EXPECT_THROW(cache.get("1 +"), Error);
    EXPECT_THROW(cache.get("1 +"), Error);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.get("3 + 3").evaluate(ctx), Value::numeric(6));
}

// A context that answers the work-area functions and records what it was asked.
class AreaContext : public SimpleContext {
  public:
    // A null area means the call named none and is logged as "-". Record number and count answer
    // 42, and of the remaining queries Deleted alone answers true.
    Value workAreaQuery(AreaQuery query, const Value* area) override {
        asked.push_back(std::to_string(static_cast<int>(query)) + ":" +
                        (area ? quoteValue(*area) : std::string("-")));
        if (query == AreaQuery::RecNo || query == AreaQuery::RecCount) return Value::numeric(42, 0);
        return Value::logical(query == AreaQuery::Deleted);
    }
    bool seek(const Value& key, const Value* area, const Value* tag) override {
        asked.push_back("seek:" + quoteValue(key) + ":" + (area ? quoteValue(*area) : "-") + ":" +
                        (tag ? quoteValue(*tag) : "-"));
        return key.isCharacter() && key.text() == "A";
    }
    std::vector<std::string> asked;
};

TEST(ExprWorkArea, FunctionsPassTheirAreaToTheContext) {
    AreaContext ctx;
    EXPECT_EQ(Expression::parse("DELETED()").evaluate(ctx), Value::logical(true));
    EXPECT_EQ(Expression::parse("RECNO('lief') + RECCOUNT(2)").evaluate(ctx), Value::numeric(84));
    // The context answers false to all three, so OR can't stop early and each function really asks
    // it.
    EXPECT_EQ(Expression::parse("EOF() OR BOF('x') OR FOUND()").evaluate(ctx),
              Value::logical(false));
    EXPECT_EQ(Expression::parse("SEEK('A', 'lief', 'codnr')").evaluate(ctx), Value::logical(true));
    EXPECT_EQ(Expression::parse("SEEK(5)").evaluate(ctx), Value::logical(false));
    // The leading digits are the numeric values of AreaQuery, so reordering that enum breaks this
    // list. The entries also fix the order of evaluation, left operand first.
    const std::vector<std::string> expected = {
        "0:-",       "1:\"lief\"", "2:2", "3:-", "4:\"x\"", "5:-", "seek:\"A\":\"lief\":\"codnr\"",
        "seek:5:-:-"};
    EXPECT_EQ(ctx.asked, expected);
    EXPECT_THROW(Expression::parse("DELETED(.T.)").evaluate(ctx), Error);
}

}  // namespace
}  // namespace xbase
