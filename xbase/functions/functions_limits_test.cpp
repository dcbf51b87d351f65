// The bounds every expression keeps: texts of at most 16 MB (Error 1903) from any function or
// operator that builds one, dates and date-times within 0001-01-01 ... 9999-12-31 (Error 2034,
// never a wrapped year), and numbers that do not fit a whole-number argument (a NaN from a
// damaged B field, 1e300) clamped or refused as the built-ins do, never converted unchecked.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/expr/text_limit.h"
#include "xbase/functions/functions.h"

namespace xbase {
namespace {

// Runs short expression texts through the parser and the evaluator and checks what they do at the
// edges of text length, calendar range and whole-number conversion. The tests are tables: a row
// pairs a text either with the error number it must raise or with the exact value it must give.
// Refusals share one helper, while values are compared in loops inside the tests. A SimpleContext
// made at the start of a test holds the variables that its texts name, so the rows can use a
// nine-million-character text, a NaN or an infinity by name.
struct Refused {
    const char* text;
    int error;
};

// A row passes when parsing or evaluating throws an Error with the listed number. Getting a value
// back is a failure that reports the type letter of the value. The checks are non-fatal and the
// catch sits inside the loop, so one bad row does not hide the rows after it.
void expectRefused(EvalContext& ctx, const std::vector<Refused>& cases) {
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            const Value v = Expression::parse(c.text).evaluate(ctx);
            ADD_FAILURE() << "evaluated, type " << typeLetter(v.type());
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.error) << e.what();
        }
    }
}

// Has no catch, so an Error ends the calling test. Going through LEN keeps multi-megabyte texts
// out of the failure messages.
double numberOf(EvalContext& ctx, const char* text) {
    return Expression::parse(text).evaluate(ctx).asDouble();
}

TEST(ExpressionLimits, EveryTextBuilderKeepsTheSixteenMegabyteCap) {
    SimpleContext ctx;
    // One copy fits under the cap of 16,777,216, but two copies make 18,000,000 and do not.
    ctx.setVariable("big", Value::character(std::string(9'000'000, 'x')));
    // The size that counts is that of the result, not of an argument: REPLICATE('ab', 9000000) has
    // a count below the cap but would build 18,000,000 characters, and the STRTRAN of 1000 blanks
    // would build 20,000,000.
    expectRefused(ctx, {
                           {"SPACE(16777217)", err::kStringTooLong},
                           {"PADL('a', 20000000)", err::kStringTooLong},
                           {"PADR('a', 2e9)", err::kStringTooLong},
                           {"PADC('a', 1e300)", err::kStringTooLong},
                           {"REPLICATE('ab', 9000000)", err::kStringTooLong},
                           {"REPLICATE('abc', 1e300)", err::kStringTooLong},
                           {"big + big", err::kStringTooLong},
                           {"big - big", err::kStringTooLong},
                           {"SPACE(16777216) + 'a'", err::kStringTooLong},
                           {"STRTRAN(SPACE(1000), ' ', SPACE(20000))", err::kStringTooLong},
                           {"STRTRAN(big, 'x', 'xy')", err::kStringTooLong},
                           {"STUFF(big, 1, 0, big)", err::kStringTooLong},
                       });
    // The cap itself is still allowed; only one character more is refused, as the row
    // SPACE(16777216) + 'a' shows.
    EXPECT_EQ(numberOf(ctx, "LEN(SPACE(16777216))"), double(kMaxTextLength));
    // The removed part has to be subtracted before the check: 9,000,000 - 8,000,000 + 9,000,000
    // gives 10,000,000, whereas the two texts simply added would be over the cap.
    EXPECT_EQ(numberOf(ctx, "LEN(STUFF(big, 1, 8000000, big))"), 10'000'000);
    EXPECT_EQ(numberOf(ctx, "LEN(STRTRAN(big, 'xx', 'x'))"), 4'500'000);
    // 9,000,000 + 7,777,216 lands exactly on the cap.
    EXPECT_EQ(numberOf(ctx, "LEN(big + SPACE(7777216))"), double(kMaxTextLength));
    // Nothing repeated is nothing, however often: at once, without a loop over the count.
    EXPECT_EQ(Expression::parse("REPLICATE('', 2147483647)").evaluate(ctx),
              Value::character(std::string_view()));
}

TEST(ExpressionLimits, DateArithmeticStaysWithinTheCalendar) {
    SimpleContext ctx;
    const auto day = [](int y, int m, int d) { return Value::date(julianDayFromCivil(y, m, d)); };
    // The cast comes before the multiplication so that the milliseconds are computed in 64 bits.
    const auto at = [](int y, int m, int d, std::int64_t ms) {
        return Value::dateTime(std::int64_t(julianDayFromCivil(y, m, d)) * kMsPerDay + ms);
    };
    // A number added to a date counts days, but added to a date-time it counts seconds, so one
    // second after 9999-12-31 23:59:59 is already outside. GOMONTH reports the same limits as an
    // invalid argument, not as a date out of range.
    expectRefused(ctx, {
                           {"{^9999-12-31} + 1", err::kDateOutOfRange},
                           {"{^0001-01-01} - 1", err::kDateOutOfRange},
                           {"1 + {^9999-12-31}", err::kDateOutOfRange},
                           {"{^2024-01-01} + 1e15", err::kDateOutOfRange},
                           {"{^2024-01-01} - 1e300", err::kDateOutOfRange},
                           {"{^9999-12-31 23:59:59} + 1", err::kDateOutOfRange},
                           {"{^0001-01-01 00:00:00} - 1", err::kDateOutOfRange},
                           {"{^2024-01-01 00:00:00} + 1e300", err::kDateOutOfRange},
                           {"{^2024-01-01 00:00:00} - 1e17", err::kDateOutOfRange},
                           {"GOMONTH({^9999-12-31}, 1)", err::kInvalidArgument},
                           {"GOMONTH({^0001-01-31}, -1)", err::kInvalidArgument},
                           {"GOMONTH({^2024-01-31}, 1e300)", err::kInvalidArgument},
                       });
    // The last steps that still fit: 23:59:58 plus one second is kMsPerDay - 1000. An empty date
    // stays empty whatever is added, so even 1e300 raises no error there.
    const struct {
        const char* text;
        Value expected;
    } sound[] = {
        {"{^9999-12-30} + 1", day(9999, 12, 31)},
        {"{^0001-01-02} - 1", day(1, 1, 1)},
        {"{^9999-12-31 23:59:58} + 1", at(9999, 12, 31, kMsPerDay - 1000)},
        {"{^0001-01-01 00:00:01} - 1", at(1, 1, 1, 0)},
        {"{} + 1e300", Value::date(0)},
    };
    for (const auto& c : sound) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Expression::parse(c.text).evaluate(ctx), c.expected);
    }
}

TEST(ExpressionLimits, WholeNumberArgumentsAreClampedOrRefusedNeverCastUnchecked) {
    SimpleContext ctx;
    ctx.setVariable("nan", Value::numeric(std::numeric_limits<double>::quiet_NaN()));
    ctx.setVariable("inf", Value::numeric(std::numeric_limits<double>::infinity()));
    // SPACE tells two cases apart: a NaN is no length at all and is invalid, while infinity is a
    // length that is too long. NTOM reports 1e300 as an overflow because the number is valid but
    // its currency amount does not fit.
    expectRefused(ctx, {
                           {"SPACE(nan)", err::kInvalidArgument},
                           {"SUBSTR('abc', nan)", err::kInvalidArgument},
                           {"LEFT('abc', nan)", err::kInvalidArgument},
                           {"STR(1, nan)", err::kInvalidArgument},
                           {"CHR(nan)", err::kInvalidArgument},
                           {"CHR(1e300)", err::kInvalidArgument},
                           {"BITAND(nan, 1)", err::kInvalidArgument},
                           {"BITAND(1e300, 1)", err::kInvalidArgument},
                           {"BINTOC(nan)", err::kInvalidArgument},
                           {"DATE(nan, 1, 1)", err::kInvalidArgument},
                           {"DATE(1e300, 1, 1)", err::kInvalidArgument},
                           {"NTOM(1e300)", err::kNumericOverflow},
                           {"SPACE(inf)", err::kStringTooLong},
                       });
    // Here an oversized number has a sensible meaning: LEFT with 1e300 takes the whole text, and
    // AT finds no such occurrence and gives 0. STR fills its default width of 10 with asterisks
    // for a number it cannot show.
    const struct {
        const char* text;
        Value expected;
    } clamped[] = {
        {"SUBSTR('abc', 2, 1e300)", Value::character(std::string_view("bc"))},
        {"SUBSTR('abc', -1e300)", Value::character(std::string_view())},
        {"LEFT('abc', 1e300)", Value::character(std::string_view("abc"))},
        {"RIGHT('abc', inf)", Value::character(std::string_view("abc"))},
        {"AT('b', 'abc', 1e300)", Value::numeric(0, 0)},
        {"ROUND(1.25, 1e300)", Value::numeric(1.25, 18)},
        {"STR(1e300)", Value::character(std::string_view("**********"))},
        {"STR(nan)", Value::character(std::string_view("**********"))},
    };
    for (const auto& c : clamped) {
        SCOPED_TRACE(c.text);
        // Turns an unexpected Error into a failure of this row alone, so the remaining rows still
        // run.
        try {
            EXPECT_EQ(Expression::parse(c.text).evaluate(ctx), c.expected);
        } catch (const Error& e) {
            ADD_FAILURE() << "Error " << e.number() << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace xbase
