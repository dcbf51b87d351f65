// The quoting helper: whatever a value holds, its literal reads back as exactly that value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/expr/quote.h"

namespace xbase {
namespace {

// Goes through the real parser and evaluator, so a literal counts as right when the language reads
// it as intended, whatever its spelling.
Value readBack(const std::string& literal, EvalContext& ctx) {
    return Expression::parse(literal).evaluate(ctx);
}

TEST(Quote, RandomByteStringsReadBackUnchanged) {
    SimpleContext ctx;
    // The fixed seed makes a failing round repeatable, and the trace below shows its literal.
    std::mt19937 rng(20240131);
    // Byte pools: every value, the delimiters and control bytes, and printable text.
    const std::string delimiters = "\"'[]\0\r\n\x7F ab";
    for (int round = 0; round < 3000; ++round) {
        // Every tenth round allows up to 599 bytes, the others up to 39, so both flat and grouped
        // sums of pieces occur.
        const int length = static_cast<int>(rng() % (round % 10 == 0 ? 600 : 40));
        std::string bytes;
        for (int i = 0; i < length; ++i) {
            const unsigned pick = rng();
            bytes.push_back(round % 3 == 0 ? delimiters[pick % delimiters.size()]
                                           : static_cast<char>(pick & 0xFF));
        }
        const std::string literal = quoteText(bytes);
        SCOPED_TRACE(literal);
        const Value back = readBack(literal, ctx);
        ASSERT_TRUE(back.isCharacter());
        ASSERT_EQ(back.text(), bytes);
    }
}

TEST(Quote, TextsWithAllDelimitersAndLongControlRuns) {
    SimpleContext ctx;
    const std::string cases[] = {
        "",
        "plain",
        "say \"hi\"",
        "it's \"so\" [odd]",
        "]'\"]'\"",
        std::string(5000, '\0'),
        std::string("a\0b", 3),
    };
    for (const std::string& s : cases) {
        EXPECT_EQ(readBack(quoteText(s), ctx).text(), s) << quoteText(s);
    }
    // Thousands of pieces (alternating control bytes) still parse: the grouping keeps the
    // nesting shallow.
    std::string alternating;
    // The bytes alternate, so no run reaches the length that REPLICATE needs and each byte becomes
    // a CHR piece of its own, 20000 in total.
    for (int i = 0; i < 20000; ++i)
        alternating.push_back(static_cast<char>(i % 2 ? 1 : 2));
    EXPECT_EQ(readBack(quoteText(alternating), ctx).text(), alternating);
    // Reading back would accept several spellings; this fixes the exact one, where a text holding
    // double quotes moves to single quotes.
    EXPECT_EQ(quoteText("say \"hi\""), "'say \"hi\"'");
}

TEST(Quote, OtherTypesReadBackExactly) {
    SimpleContext ctx;
    std::mt19937_64 rng(7);
    for (int i = 0; i < 2000; ++i) {
        double d;
        // Random bit patterns reach very large and very small exponents that ordinary random
        // numbers would miss. Infinities and NaNs are skipped because they have no literal.
        const std::uint64_t bits = rng();
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        const Value back = readBack(quoteValue(Value::numeric(d)), ctx);
        ASSERT_EQ(back.numericRaw(), d) << quoteValue(Value::numeric(d));
    }
    // The edges of each type: the smallest and the largest magnitudes of a double, negative zero,
    // currency below one cent, the first valid date, the blank values, and a date-time of
    // 10:20:30.123 that needs the added fraction.
    const Value values[] = {
        Value::numeric(0.1 + 0.2),
        Value::numeric(5e-324),
        Value::numeric(-1.7976931348623157e308),
        Value::numeric(-0.0),
        Value::numeric(-1234.5, 2),
        Value::currencyUnits(-123456789),
        Value::currencyUnits(5),
        Value::date(julianDayFromCivil(2024, 1, 31)),
        Value::date(julianDayFromCivil(1, 1, 1)),
        Value::date(0),
        Value::dateTime(julianDayFromCivil(2024, 1, 31) * kMsPerDay + 37230123),
        Value::dateTime(julianDayFromCivil(2024, 1, 31) * kMsPerDay),
        Value::dateTime(0),
        Value::logical(true),
        Value::logical(false),
        Value(),
    };
    for (const Value& v : values) {
        SCOPED_TRACE(quoteValue(v));
        const Value back = readBack(quoteValue(v), ctx);
        EXPECT_EQ(back, v);
    }
    EXPECT_EQ(quoteValue(Value::numeric(1.5, 2)), "1.50");
    // The hint survives because the literal is written with its trailing zero.
    EXPECT_EQ(readBack(quoteValue(Value::numeric(1.5, 2)), ctx).decimalsHint(), 2);
    // The language has no separate integer literal, so an integer comes back as a number of equal
    // value.
    EXPECT_EQ(readBack(quoteValue(Value::integer(-42)), ctx), Value::numeric(-42));
    // Inside a larger expression the literal keeps its meaning.
    ctx.setVariable("x", Value::numeric(5));
    // The literal for -3 has its own parentheses, so the text reads m.x - (-3), which is 5 + 3 =
    // 8.
    EXPECT_EQ(readBack("m.x - " + quoteValue(Value::numeric(-3)), ctx), Value::numeric(8));
}

// quoteNumber checks for these before formatting, since otherwise words such as inf or nan would
// end up in the expression as names.
TEST(Quote, ValuesWithoutALiteralAreRefused) {
    EXPECT_THROW(quoteValue(Value::numeric(INFINITY)), Error);
    EXPECT_THROW(quoteValue(Value::numeric(NAN)), Error);
}

}  // namespace
}  // namespace xbase
