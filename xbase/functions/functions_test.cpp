// The built-in functions, and calls into functions registered by callers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/expr/quote.h"
#include "xbase/functions/functions.h"

namespace xbase {
namespace {

// Checks the built-in functions row by row and then the registry that finds functions by name. For
// the built-ins, a table of expression texts and expected values goes through one helper that
// parses, evaluates and compares; the context passed in supplies variables, settings and the
// clock, and some tests change it halfway, so later rows depend on what was set before them. The
// registry tests chain an own FunctionRegistry to the built-in one and look at shadowing, removal,
// late registration, re-entry and reused addresses. The one-letter helpers only shorten the
// expected values.
Value C(std::string_view s) {
    return Value::character(s);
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

struct Case {
    const char* text;
    Value expected;
};

// Puts the type letter in front of the quoted value, so a failure message shows when two values
// look alike but differ in type.
std::string show(const Value& v) {
    return std::string(1, typeLetter(v.type())) + ":" + quoteValue(v);
}

// Uses the context as the caller left it, including changed settings and variables. An Error
// counts as a failure of its row and the loop goes on, so calls that are meant to fail need a try
// of their own, as in the registry tests.
void check(EvalContext& ctx, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            const Value got = Expression::parse(c.text).evaluate(ctx);
            EXPECT_EQ(got, c.expected) << show(got) << " expected " << show(c.expected);
        } catch (const Error& e) {
            ADD_FAILURE() << "Error " << e.number() << ": " << e.what();
        }
    }
}

// Positions count from 1, and lengths running past the end are cut off instead of refused. Padding
// to less than the length shortens the text from the right, even for PADL: 'abcdef' to 3 gives
// 'abc'. PADC puts the odd blank on the right, so 'ab' in 7 has 2 blanks before and 3 after. An
// empty search text is found nowhere: AT gives 0 and STRTRAN leaves the text alone.
TEST(Builtins, Text) {
    SimpleContext ctx;
    // Texts are bytes of a single-byte code page, with accented letters written as hex escapes.
    // Some literals are split after an escape because a following letter such as "e" would be read
    // as another hex digit. The row with CHR(0) gives its expected length of 3 explicitly, since a
    // plain C string would end at the zero byte. \xDF has no single-byte capital, so UPPER leaves
    // it as it is.
    check(ctx, {
                   {"UPPER('stra\xDF"
                    "e \xE4\xF6\xFC \xFF\x9A')",
                    C("STRA\xDF"
                      "E \xC4\xD6\xDC \x9F\x8A")},
                   {"LOWER('\xC4\xD6\xDC ABC \x8C')", C("\xE4\xF6\xFC abc \x9C")},
                   {"TRIM('ab  ')", C("ab")},
                   {"RTRIM('  ab  ')", C("  ab")},
                   {"LTRIM('  ab  ')", C("ab  ")},
                   {"ALLTRIM('  ab  ')", C("ab")},
                   {"LEN('abc')", N(3)},
                   {"LEN('')", N(0)},
                   {"SUBSTR('abcdef', 2, 3)", C("bcd")},
                   {"SUBSTR('abcdef', 5)", C("ef")},
                   {"SUBSTR('abc', 5)", C("")},
                   {"SUBSTR('abc', 2, 10)", C("bc")},
                   {"LEFT('abc', 2)", C("ab")},
                   {"LEFT('abc', 10)", C("abc")},
                   {"LEFT('abc', -1)", C("")},
                   {"RIGHT('abc', 2)", C("bc")},
                   {"RIGHT('abc', 5)", C("abc")},
                   {"PADL('ab', 5)", C("   ab")},
                   {"PADR('ab', 5, '*')", C("ab***")},
                   {"PADC('ab', 7)", C("  ab   ")},
                   {"PADL('abcdef', 3)", C("abc")},
                   {"PADL(5, 3)", C("  5")},
                   {"SPACE(3)", C("   ")},
                   {"REPLICATE('ab', 3)", C("ababab")},
                   {"REPLICATE('ab', 0)", C("")},
                   {"AT('b', 'abcb')", N(2)},
                   {"AT('b', 'abcb', 2)", N(4)},
                   {"AT('x', 'abcb')", N(0)},
                   {"AT('', 'abc')", N(0)},
                   {"RAT('b', 'abcb')", N(4)},
                   {"RAT('b', 'abcb', 2)", N(2)},
                   {"ATC('B', 'abc')", N(2)},
                   {"OCCURS('a', 'banana')", N(3)},
                   {"STRTRAN('aXbXc', 'X', '-')", C("a-b-c")},
                   {"STRTRAN('aXbXc', 'X', '-', 2)", C("aXb-c")},
                   {"STRTRAN('aXbXcX', 'X', '-', 1, 2)", C("a-b-cX")},
                   {"STRTRAN('aXbXc', 'X')", C("abc")},
                   {"STRTRAN('abc', '', 'x')", C("abc")},
                   {"STUFF('abcdef', 2, 3, 'XY')", C("aXYef")},
                   {"CHRTRAN('abcabc', 'ab', 'X')", C("XcXc")},
                   {"CHR(65) + CHR(0) + CHR(255)", C(std::string_view("A\0\xFF", 3))},
                   {"ASC('A')", N(65)},
                   {"ASC('\xFC')", N(252)},
                   {"ASC('')", N(0)},
                   {"ISDIGIT('7a')", L(true)},
                   {"ISDIGIT('a7')", L(false)},
                   {"ISALPHA('\xC4x')", L(true)},
                   {"ISALPHA('')", L(false)},
                   {"ISUPPER('\xC4')", L(true)},
                   {"ISLOWER('\xDF')", L(true)},
                   {"PROPER('hans M\xDC"
                    "LLER-l\xFC"
                    "denscheid')",
                    C("Hans M\xFC"
                      "ller-L\xFC"
                      "denscheid")},
                   {"LIKE('AB*', 'ABCD')", L(true)},
                   {"LIKE('A?C', 'ABC  ')", L(true)},
                   {"LIKE('A?C', 'ABBC')", L(false)},
                   {"LIKE('*', '')", L(true)},
                   {"GETWORDCOUNT('  a bb  c ')", N(3)},
                   {"GETWORDNUM('a bb c', 2)", C("bb")},
                   {"GETWORDNUM('a,b', 2, ',')", C("b")},
                   {"GETWORDNUM('a', 5)", C("")},
                   {"STREXTRACT('<a>x</a><a>y</a>', '<a>', '</a>', 2)", C("y")},
                   {"STREXTRACT('k=v;', 'k=', ';')", C("v")},
                   {"STREXTRACT('abc', 'x', 'c')", C("")},
               });
}

// STR makes a number fit in steps. It first gives up decimals, so 1234.567 in width 6 becomes
// 1234.6, and a fraction may lose its leading zero, so 0.5 in width 3 with 2 decimals becomes .50.
// Only when the whole part does not fit does it fill the width with asterisks. Halves round away
// from zero, and a result that rounds to zero has no minus sign.
TEST(Builtins, Numbers) {
    SimpleContext ctx;
    // 2.675 is stored in binary as slightly less than 2.675, yet ROUND and STR must both give
    // 2.68, so these rows break if rounding works on the bare double. The BINTOC rows check both
    // the bytes and their order: -1 must sort before 1, and -300 in two bytes is -300 + 32768 =
    // 32468, or 0x7ED4, which CTOBIN turns back. BINTOC(1) contains zero bytes, hence the explicit
    // length of 4.
    check(ctx, {
                   {"STR(3.14159, 6, 2)", C("  3.14")},
                   {"STR(123)", C("       123")},
                   {"STR(-7, 2)", C("-7")},
                   {"STR(123, 2)", C("**")},
                   {"STR(-12, 2)", C("**")},
                   {"STR(2.5)", C("         3")},
                   {"STR(-2.5)", C("        -3")},
                   {"STR(1234.567, 6, 2)", C("1234.6")},
                   {"STR(2.675, 5, 2)", C(" 2.68")},
                   {"STR(0.4)", C("         0")},
                   {"STR(-0.4)", C("         0")},
                   {"STR(1e15, 16)", C("1000000000000000")},
                   {"VAL('12.5abc')", N(12.5)},
                   {"VAL('  -3')", N(-3)},
                   {"VAL('abc')", N(0)},
                   {"VAL('1e3')", N(1000)},
                   {"VAL('')", N(0)},
                   {"INT(-3.7)", N(-3)},
                   {"INT(3.7)", N(3)},
                   {"ROUND(2.675, 2)", N(2.68)},
                   {"ROUND(1234.5, -2)", N(1200)},
                   {"ROUND(-2.5, 0)", N(-3)},
                   {"ABS(-3)", N(3)},
                   {"ABS(-$1.5)", Value::currencyUnits(15000)},
                   {"MOD(-5, 3)", N(1)},
                   {"MOD(5.5, 2)", N(1.5)},
                   {"MAX(1, 5, 3)", N(5)},
                   {"MIN('b', 'a', 'c')", C("a")},
                   {"MAX({^2024-01-01}, {^2023-01-01})", D(2024, 1, 1)},
                   {"SIGN(-2)", N(-1)},
                   {"SIGN(0)", N(0)},
                   {"FLOOR(-1.5)", N(-2)},
                   {"CEILING(1.2)", N(2)},
                   {"SQRT(16)", N(4)},
                   {"STR(0.5, 3, 2)", C(".50")},
                   {"STR(-0.5, 4, 2)", C("-.50")},
                   {"STR(0.5, 2, 2)", C(".5")},
                   {"STR(0.5, 4, 2)", C("0.50")},
                   {"BITAND(12, 10)", N(8)},
                   {"BITOR(12, 10, 1)", N(15)},
                   {"BITXOR(12, 10)", N(6)},
                   {"BITNOT(0)", N(-1)},
                   {"BITTEST(4, 2)", L(true)},
                   {"BITSET(0, 31)", N(-2147483648.0)},
                   {"BITCLEAR(7, 1)", N(5)},
                   {"BITLSHIFT(1, 4) + BITRSHIFT(256, 4)", N(32)},
                   {"BINTOC(1)", C(std::string_view("\x80\0\0\x01", 4))},
                   {"BINTOC(-1)", C("\x7F\xFF\xFF\xFF")},
                   {"BINTOC(5, 1)", C("\x85")},
                   {"BINTOC(-1) < BINTOC(1)", L(true)},
                   {"CTOBIN(BINTOC(-123456))", N(-123456)},
                   {"CTOBIN(BINTOC(-300, 2))", N(-300)},
                   {"MTON($1.5)", N(1.5)},
                   {"NTOM(1.23456)", Value::currencyUnits(12346)},
               });
    // ROUND also records the number of places on its result; this asks for that hint directly.
    EXPECT_EQ(Expression::parse("ROUND(2.675, 2)").evaluate(ctx).decimalsHint(), 2);
    // Comes after the table above, whose rows expect a "." in the output. The setting changes what
    // STR writes and VAL reads, while numbers in the expression text itself, such as the 1.5 here,
    // keep the ".".
    ctx.mutableSettings().point = ',';
    check(ctx, {{"STR(1.5, 4, 1)", C(" 1,5")}, {"VAL('2,5')", N(2.5)}});
}

// An empty date is an ordinary value here: DTOS and DTOC give blanks of the usual width, YEAR
// gives 0 and GOMONTH gives an empty date again. Texts that are no date, such as 31.02.2024, turn
// into the empty date as well, without an error.
TEST(Builtins, Dates) {
    SimpleContext ctx;
    // Two-digit years are split between centuries: 14 becomes 2014 and 85 becomes 1985. 2024-01-28
    // is a Sunday, so DOW gives 1 by default and 7 when the week starts on Monday. GOMONTH stops
    // at the last day of a shorter month: 31 January plus one month is 29 February 2024, and minus
    // two is 30 November 2023. In the CTOT row, 10:20:30 is 36,000 + 1,200 + 30 seconds, or
    // 37,230,000 ms.
    check(ctx,
          {
              {"DTOS({^2024-01-31})", C("20240131")},
              {"DTOS({})", C("        ")},
              {"DTOC({^2024-01-31})", C("31.01.2024")},
              {"DTOC({^2024-01-31}, 1)", C("20240131")},
              {"DTOC({})", C("  .  .    ")},
              {"DTOC({^2024-01-31 10:00:00})", C("31.01.2024")},
              {"CTOD('31.01.2024')", D(2024, 1, 31)},
              {"CTOD('5.3.14')", D(2014, 3, 5)},
              {"CTOD('5.3.85')", D(1985, 3, 5)},
              {"CTOD('31.02.2024')", Value::date(0)},
              {"CTOD('')", Value::date(0)},
              {"YEAR({^2024-01-31})", N(2024)},
              {"MONTH({^2024-01-31})", N(1)},
              {"DAY({^2024-01-31})", N(31)},
              {"YEAR({})", N(0)},
              {"DOW({^2024-01-28})", N(1)},
              {"DOW({^2024-01-28}, 2)", N(7)},
              {"DOW({^2024-01-29}, 0)", N(1)},
              {"CDOW({^2024-01-31})", C("Wednesday")},
              {"CMONTH({^2024-01-31})", C("January")},
              {"CDOW({})", C("")},
              {"DTOT({^2024-01-31})", Value::dateTime(julianDayFromCivil(2024, 1, 31) * kMsPerDay)},
              {"TTOD({^2024-01-31 23:59:59})", D(2024, 1, 31)},
              {"TTOC({^2024-01-31 10:20:30})", C("31.01.2024 10:20:30")},
              {"TTOC({^2024-01-31 10:20:30}, 1)", C("20240131102030")},
              {"TTOC({^2024-01-31 10:20:30}, 2)", C("10:20:30")},
              {"TTOC({^2024-01-31 10:20:30}, 3)", C("2024-01-31T10:20:30")},
              {"HOUR({^2024-01-31 10:20:30})", N(10)},
              {"MINUTE({^2024-01-31 10:20:30})", N(20)},
              {"SEC({^2024-01-31 10:20:30})", N(30)},
              {"GOMONTH({^2024-01-31}, 1)", D(2024, 2, 29)},
              {"GOMONTH({^2024-01-31}, -2)", D(2023, 11, 30)},
              {"GOMONTH({}, 1)", Value::date(0)},
              {"CTOT('31.01.2024 10:20:30')",
               Value::dateTime(julianDayFromCivil(2024, 1, 31) * kMsPerDay + 37230000)},
              {"CTOT('31.01.2024')", Value::dateTime(julianDayFromCivil(2024, 1, 31) * kMsPerDay)},
              {"CTOT('xx')", Value::dateTime(0)},
          });
    // Weeks: by default the week of 1 January and Sunday first; 0 takes the session's rules,
    // which start as ISO 8601 weeks (Monday first, week 1 with four days of the new year).
    check(ctx, {
                   {"WEEK({^2021-01-01})", N(1)},
                   {"WEEK({^2021-01-01}, 0, 0)", N(53)},
                   {"WEEK({^2021-01-04}, 0, 0)", N(1)},
                   {"WEEK({^2024-12-30}, 2, 2)", N(1)},
                   {"WEEK({^2023-01-01}, 3, 2)", N(52)},
                   {"WEEK({^2023-01-02}, 3, 2)", N(1)},
                   {"WEEK({^2024-01-06})", N(1)},
                   {"WEEK({^2024-01-07})", N(2)},
               });
    // Fixes the clock so that the results do not depend on when the test runs. 3,723,450 ms after
    // midnight is 1 hour, 2 minutes and 3.45 seconds, which SECONDS gives as 3723.45 and TIME(1)
    // shows with hundredths.
    ctx.setNow(Value::dateTime(julianDayFromCivil(2024, 1, 31) * kMsPerDay + 3'723'450));
    check(ctx, {{"SECONDS()", N(3723.45)}, {"TIME(1)", C("01:02:03.45")}});
    // The date format works in both directions, for writing with DTOC and for reading with CTOD.
    // It is changed last because the rows above expect day, month, year.
    ctx.mutableSettings().dateFormat = DateFormat::Ansi;
    check(ctx, {{"DTOC({^2024-01-31})", C("2024.01.31")}, {"CTOD('2024.01.31')", D(2024, 1, 31)}});
}

// TYPE answers "U" for three different troubles: an unknown variable, a text that does not parse,
// and operands that do not go together. VARTYPE looks at a value that has already been evaluated,
// and its five letters are joined to check them in one row.
TEST(Builtins, LogicAndTypes) {
    SimpleContext ctx;
    // INLIST('ABC', 'AB') is true because INLIST compares under the session's exact setting, which
    // this context leaves at its initial value. The last three rows ask about work areas in a
    // context that was given no fields: the answers are plain defaults, even for an area named
    // 'x', and not errors.
    check(ctx,
          {
              {"EMPTY('  ')", L(true)},
              {"EMPTY(' x')", L(false)},
              {"EMPTY(0)", L(true)},
              {"EMPTY({})", L(true)},
              {"EMPTY(.F.)", L(true)},
              {"EMPTY($0)", L(true)},
              {"EVL('  ', 'x')", C("x")},
              {"EVL('a', 'x')", C("a")},
              {"IIF(1 > 2, 'a', 'b')", C("b")},
              {"BETWEEN(5, 1, 10)", L(true)},
              {"BETWEEN(11, 1, 10)", L(false)},
              {"BETWEEN('B', 'A', 'C')", L(true)},
              {"INLIST('B', 'A', 'B')", L(true)},
              {"INLIST(2, 1, 3)", L(false)},
              {"INLIST('ABC', 'AB')", L(true)},
              {"VARTYPE('a') + VARTYPE(1) + VARTYPE({}) + VARTYPE(.T.) + VARTYPE($1)", C("CNDLY")},
              {"VARTYPE({:})", C("T")},
              {"TYPE('1 + 1')", C("N")},
              {"TYPE('m.fili1')", C("U")},
              {"TYPE('1 +')", C("U")},
              {"TYPE('1 + \"a\"')", C("U")},
              {"TYPE('DATE()')", C("D")},
              {"DELETED()", L(false)},
              {"RECNO()", N(0)},
              {"EOF('x')", L(false)},
          });
    // TYPE evaluates its text in the caller's context, so the variable that gave "U" above now
    // gives "C". Adding 1 to it still gives "U", since a text and a number cannot be added.
    ctx.setVariable("fili1", C("001"));
    check(ctx, {{"TYPE('fili1')", C("C")}, {"TYPE('m.fili1 + 1')", C("U")}});
}

// A picture fixes the width of the result: '99,999.99' gives nine characters, and a comma with no
// digit before it turns into a blank, as for 12.5. A number too big for the picture becomes
// asterisks.
TEST(Builtins, Transform) {
    SimpleContext ctx;
    // The letters after "@" change the whole result: L fills with zeros, Z blanks a zero, B moves
    // the number to the left, and R inserts the picture's other characters without using up text,
    // so '1234' becomes '12-34'. Without "@", a "!" in a picture changes only its own position to
    // upper case, so 'abcd' under '!X!X' becomes 'AbCd'.
    check(ctx, {
                   {"TRANSFORM(1234.5, '99,999.99')", C(" 1,234.50")},
                   {"TRANSFORM(12.5, '99,999.99')", C("    12.50")},
                   {"TRANSFORM(5, '@L 999')", C("005")},
                   {"TRANSFORM(-5, '999')", C(" -5")},
                   {"TRANSFORM(12345, '999')", C("***")},
                   {"TRANSFORM(0, '@Z 999')", C("   ")},
                   {"TRANSFORM(5, '@B 999')", C("5  ")},
                   {"TRANSFORM(12.5, '99999.99')", C("   12.50")},
                   {"TRANSFORM(12.5)", C("12.5")},
                   {"TRANSFORM(0.5, '99999.99')", C("    0.50")},
                   {"TRANSFORM(0.5, '.99')", C(".50")},
                   {"TRANSFORM(-0.5, '99.99')", C("-0.50")},
                   {"TRANSFORM('abc', '@!')", C("ABC")},
                   {"TRANSFORM('1234', '@R 99-99')", C("12-34")},
                   {"TRANSFORM('abcd', '!X!X')", C("AbCd")},
                   {"TRANSFORM({^2024-01-31})", C("31.01.2024")},
                   {"TRANSFORM(.T.)", C(".T.")},
                   {"TRANSFORM(42, '@T 99999')", C("42")},
               });
    // The picture keeps "," and "." as its own symbols whatever the session says; only the output
    // is written with the session's characters.
    ctx.mutableSettings().point = ',';
    ctx.mutableSettings().separator = '.';
    check(ctx, {{"TRANSFORM(1234.5, '99,999.99')", C(" 1.234,50")}});
}

TEST(Registry, CallsRegisteredFunctionsThroughTheContext) {
    auto builtins = makeBuiltinRegistry();
    // Names not found in this registry are looked up in the built-in one. It is passed as a bare
    // pointer, so builtins is declared first and is therefore destroyed last.
    FunctionRegistry mine(builtins.get());
    // Pads with zeros to the wanted width but does not cut longer numbers: 7 in width 3 becomes
    // 007. Without a second argument the width is the number's own length, so nothing is added.
    // The rows below call it in different spellings, since case does not matter in names.
    mine.add("Num2Str", 1, 3, [](const Args& a, EvalContext&) {
        std::string s = std::to_string(static_cast<long>(a[0].asDouble()));
        const auto width = a.size() > 1 ? static_cast<std::size_t>(a[1].asDouble()) : s.size();
        if (s.size() < width) s.insert(0, width - s.size(), '0');
        return Value::character(s);
    });
    mine.add("Get_IniVal", 2, 2, [](const Args& a, EvalContext& ctx) {
        // Reaches the context: reads a variable through an expression of its own.
        return Value::character(a[0].text() + "/" + a[1].text() + "=" +
                                Expression::parse("m.wert").evaluate(ctx).text());
    });
    // A default-constructed Value is null, which the ISNULL row confirms.
    mine.add("Nichts", 0, 0, [](const Args&, EvalContext&) { return Value(); });
    // A function added this way is called even when an argument is null and must deal with it
    // itself.
    mine.add("IsNullArg", 1, 1,
             [](const Args& a, EvalContext&) { return Value::logical(a[0].isNull()); });
    // The return type has to be written out because a body that only throws would be deduced as
    // void.
    mine.add("Fails", 0, 0, [](const Args&, EvalContext&) -> Value {
        throw Error(err::kInvalidArgument, "absichtlich");
    });
    SimpleContext ctx(&mine);
    ctx.setVariable("wert", C("7"));
    check(ctx, {
                   {"num2str(7, 3)", C("007")},
                   {"NUM2STR(42)", C("42")},
                   {"Num2Str(5, 2) + UPPER('x')", C("05X")},
                   {"get_inival('GENERAL', 'STATION')", C("GENERAL/STATION=7")},
                   {"ISNULL(Nichts())", L(true)},
                   {"IsNullArg(.NULL.)", L(true)},
               });
    // An Error thrown inside a registered function must reach the caller with its number intact.
    try {
        Expression::parse("Fails()").evaluate(ctx);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::kInvalidArgument);
    }
    // The registered minimum of one argument is enforced before the function runs. Its body
    // depends on that, as it reads a[0] without looking at the size.
    try {
        Expression::parse("Num2Str()").evaluate(ctx);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::kTooFewArguments);
    }
}

TEST(Registry, NamesListOwnAndInheritedFunctionsOnce) {
    auto builtins = makeBuiltinRegistry();
    FunctionRegistry mine(builtins.get());
    mine.add("Num2Str", 1, 1, [](const Args&, EvalContext&) { return Value(); });
    // Stored under the same name as the built-in UPPER, so the list must show that name once and
    // not twice.
    mine.add("upper", 1, 1, [](const Args&, EvalContext&) { return Value(); });  // shadows
    mine.add("Weg", 0, 0, [](const Args&, EvalContext&) { return Value(); });
    // Removal ignores case too: "WEG" takes out what was added as "Weg".
    mine.remove("WEG");
    const auto names = mine.names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::count(names.begin(), names.end(), "UPPER"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "NUM2STR"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "SUBSTR"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "WEG"), 0);
    // Of the three functions added, only NUM2STR makes the list longer: "upper" falls together
    // with a built-in and "Weg" is gone again.
    EXPECT_EQ(builtins->names().size() + 1, names.size());
}

TEST(Registry, ParsedExpressionSeesLaterRegistrations) {
    auto builtins = makeBuiltinRegistry();
    FunctionRegistry mine(builtins.get());
    SimpleContext ctx(&mine);
    // Parsing succeeds although nothing is registered as Wert yet; the name is looked up when the
    // expression is evaluated.
    const Expression e = Expression::parse("Wert() + LEN('ab')");
    try {
        e.evaluate(ctx);
        ADD_FAILURE() << "no error";
    } catch (const Error& ex) {
        EXPECT_EQ(ex.number(), err::kFunctionNotFound);
        // The message names the missing function in upper case, not in the spelling of the
        // expression.
        EXPECT_NE(std::string(ex.what()).find("WERT"), std::string::npos);
    }
    mine.add("Wert", 0, 0, [](const Args&, EvalContext&) { return Value::numeric(1); });
    EXPECT_EQ(e.evaluate(ctx), N(3));
    // Adding the same name again replaces the function. The expression has already been evaluated
    // with the old one, so a remembered lookup must not survive this: 10 + 2 gives 12, where the
    // old function would give 3.
    mine.add("Wert", 0, 0, [](const Args&, EvalContext&) { return Value::numeric(10); });
    EXPECT_EQ(e.evaluate(ctx), N(12));
    // A registration of the child overrides a built-in of the same name, for this chain only.
    mine.add("LEN", 1, 1, [](const Args&, EvalContext&) { return Value::numeric(100); });
    EXPECT_EQ(e.evaluate(ctx), N(110));
    // The built-in registry itself is unchanged, so a context that uses it directly still gets the
    // real LEN.
    SimpleContext plain(builtins.get());
    EXPECT_EQ(Expression::parse("LEN('ab')").evaluate(plain), N(2));
    // Taking the override away uncovers the built-in again: 10 + 2.
    mine.remove("LEN");
    EXPECT_EQ(e.evaluate(ctx), N(12));
}

TEST(Registry, AFunctionMayEvaluateItsOwnExpressionAgain) {
    auto builtins = makeBuiltinRegistry();
    FunctionRegistry mine(builtins.get());
    // The function needs the expression, but it is registered before the expression exists, so it
    // holds a reference to this pointer, which is set before the first evaluation.
    const Expression* self = nullptr;
    mine.add("Again", 1, 1, [&self](const Args& a, EvalContext& ctx) {
        const double n = a[0].asDouble();
        // Ends the recursion; without it, the expression would go on calling itself.
        if (n <= 0) return Value::numeric(0);
        // Lowers the variable so that the inner evaluation sees n - 1. The cast relies on the
        // context being a SimpleContext, which is the only kind this test uses.
        static_cast<SimpleContext&>(ctx).setVariable("n", Value::numeric(n - 1));
        // Evaluates the same expression while its outer evaluation is still waiting for this call,
        // so the inner run must not disturb values the outer one has already computed.
        return self->evaluateCopy(ctx);
    });
    SimpleContext ctx(&mine);
    ctx.setVariable("n", N(3));
    // The left m.n is read before Again lowers the variable, and that earlier value has to stay in
    // the sum. An operand that followed the variable instead would make the result too small.
    const Expression e = Expression::parse("m.n + Again(m.n)");
    self = &e;
    // 3 + (2 + (1 + (0 + 0)))
    EXPECT_EQ(e.evaluate(ctx), N(6));
}

TEST(Registry, CachedLookupsNeverOutliveTheirRegistryOrContext) {
    // Registries and contexts made one after the other tend to reuse an address; a parsed
    // expression kept across them must look up afresh every time. Each round registers and
    // adds in another order, so a stale cache would find the other function or field.
    const Expression call = Expression::parse("F() + b");
    for (int i = 0; i < 50; ++i) {
        // Declared before the context that points to it, so in each round the context is destroyed
        // first.
        auto registry = std::make_unique<FunctionRegistry>();
        // Returns the number of the round, so an answer left over from an earlier round does not
        // match.
        auto f = [i](const Args&, EvalContext&) { return Value::numeric(i); };
        // The large offsets make a mix-up visible: calling G instead of F gives -1000, and reading
        // field a instead of b adds 1000.
        auto g = [](const Args&, EvalContext&) { return Value::numeric(-1000); };
        SimpleContext ctx(registry.get());
        // Swapping the order of both functions and fields means that a remembered position from
        // the previous round points at the wrong entry.
        if (i % 2) {
            registry->add("G", 0, 0, g);
            registry->add("F", 0, 0, f);
            ctx.setField("t", "a", N(1000));
            ctx.setField("t", "b", N(0));
        } else {
            registry->add("F", 0, 0, f);
            registry->add("G", 0, 0, g);
            ctx.setField("t", "b", N(0));
            ctx.setField("t", "a", N(1000));
        }
        // Field b is 0, so the sum is exactly what F returns in this round.
        EXPECT_EQ(call.evaluate(ctx), N(i)) << i;
    }
}

}  // namespace
}  // namespace xbase
