/*
 * Makes the runner's C++ helpers callable from expressions by adding them to a function registry.
 * An entry consists of a name, the smallest and largest number of arguments, and a lambda that
 * usually reads its arguments through the typed readers at the top, calls the helper and wraps the
 * result in a Value. The readers raise the errors for wrong types and unusable numbers, so the
 * helpers receive plain C++ values. Entries that need the settings, the INI access or the session
 * keep a reference to the runner context and ask it for them at the time of the call.
 */
#include "runner/core/value_functions.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "runner/core/runner_context.h"
#include "runner/core/system_services.h"
#include "runner/core/table_checks.h"
#include "runner/util/calendar.h"
#include "runner/util/checksums.h"
#include "runner/util/date_texts.h"
#include "runner/util/number_codes.h"
#include "runner/util/number_text.h"
#include "runner/util/time_sources.h"
#include "runner/util/web_names.h"
#include "xbase/base/error.h"
#include "xbase/expr/text_limit.h"

namespace portiva {
namespace {

using xbase::Args;
using xbase::EvalContext;
using xbase::Value;

// Declared as never returning, so that date() may end with this call instead of a return value.
[[noreturn]] void mismatch() {
    throw xbase::Error(xbase::err::kTypeMismatch, "Datentypen passen nicht zusammen.");
}

// Reads the argument without asking whether it was passed, so i must lie below the smallest
// argument count of the entry. Optional arguments go through optText().
const std::string& text(const Args& a, std::size_t i) {
    if (!a[i].isCharacter()) mismatch();
    return a[i].text();
}
// Only a missing argument gives the fallback; one that is passed with another type is still a type
// mismatch. The result is a copy because the fallback may be a temporary.
std::string optText(const Args& a, std::size_t i, const std::string& fallback = {}) {
    return a.get(i) ? text(a, i) : fallback;
}
// A number argument; not finite (a damaged B field) is no argument any function can use.
double number(const Args& a, std::size_t i) {
    if (!a[i].isNumber()) mismatch();
    const double d = a[i].asDouble();
    if (!std::isfinite(d))
        throw xbase::Error(xbase::err::kInvalidArgument, "Ungültiges Argument: keine Zahl.");
    return d;
}
// A whole number, truncated toward zero and clamped to the int range, as the built-ins do.
int integer(const Args& a, std::size_t i) {
    // number() has already refused NaN and infinity, which would slip past the comparisons or be
    // clamped to a plausible value. 3.9 gives 3 and -3.9 gives -3.
    const double d = std::trunc(number(a, i));
    if (d >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    // The lower limit is the negative of the largest int, not the smallest int, so the result can
    // always be negated without overflow.
    if (d <= -std::numeric_limits<int>::max()) return -std::numeric_limits<int>::max();
    return static_cast<int>(d);
}
// A length of a text the function builds (negative ones as the function takes them):
// Error 1903 beyond the longest text.
int textLength(const Args& a, std::size_t i) {
    const int n = integer(a, i);
    // The size is checked without its sign: -5 is measured as 5, but the caller still gets -5.
    xbase::requireTextLength(static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(n))));
    return n;
}
// Keeps a missing argument apart from a passed 0, so that the caller or the helper can choose the
// default.
std::optional<int> optInt(const Args& a, std::size_t i) {
    if (!a.get(i)) return std::nullopt;
    return integer(a, i);
}
std::optional<int> optLength(const Args& a, std::size_t i) {
    if (!a.get(i)) return std::nullopt;
    return textLength(a, i);
}
// A missing argument means false; a number or a text in its place is a type mismatch, not a truth
// value.
bool flag(const Args& a, std::size_t i) {
    if (!a.get(i)) return false;
    if (!a[i].isLogical()) mismatch();
    return a[i].logical();
}
// Accepts both date types and reduces a DateTime to its day, so the functions built on this one
// take either.
JulianDay date(const Args& a, std::size_t i) {
    if (a[i].type() == xbase::ValueType::Date) return a[i].julianDay();
    if (a[i].type() == xbase::ValueType::DateTime) return dateOf(a[i].dateTimeMs());
    mismatch();
}
// The parameter is a double because it holds each 32-bit whole number exactly: 4294967295 keeps
// its value here, while an int could not carry it.
Value whole(double n) {
    return Value::numeric(n, 0);
}

using DateFn = JulianDay (*)(JulianDay);

void registerDateFunctions(xbase::FunctionRegistry& r) {
    // These functions share one signature and therefore one lambda; another of the same kind needs
    // only a row here.
    const std::pair<const char*, DateFn> dateToDate[] = {
        {"fDoY", fDoY}, {"lDoY", lDoY}, {"fDoM", fDoM},       {"lDoM", lDoM},
        {"fDoW", fDoW}, {"lDoW", lDoW}, {"Cor2000", Cor2000},
    };
    for (const auto& [name, fn] : dateToDate) {
        // The function pointer is copied into the lambda, which stays in the registry after this
        // local table is gone.
        r.add(name, 1, 1,
              [fn = fn](const Args& a, EvalContext&) { return Value::date(fn(date(a, 0))); });
    }
    r.add("nDoY", 1, 1, [](const Args& a, EvalContext&) { return whole(nDoY(date(a, 0))); });
    r.add("WoD", 1, 1, [](const Args& a, EvalContext&) { return whole(WoD(date(a, 0))); });
    r.add("XCDOW", 1, 1,
          [](const Args& a, EvalContext&) { return Value::character(XCDOW(date(a, 0))); });
    r.add("DTOC4", 1, 1,
          [](const Args& a, EvalContext&) { return Value::character(DTOC4(date(a, 0))); });
    r.add("DTOC2", 1, 1,
          [](const Args& a, EvalContext&) { return Value::character(DTOC2(date(a, 0))); });
    r.add("MakeDate", 3, 3, [](const Args& a, EvalContext&) {
        return Value::date(MakeDate(integer(a, 0), integer(a, 1), integer(a, 2)));
    });
    // A DateTime as the first argument loses its own time in date(), so only its day is combined
    // with the text.
    r.add("DandT2Dt", 2, 2, [](const Args& a, EvalContext&) {
        return Value::dateTime(DandT2Dt(date(a, 0), text(a, 1)));
    });
    r.add("MakeDatTim", 2, 2, [](const Args& a, EvalContext&) {
        return Value::dateTime(MakeDatTim(date(a, 0), text(a, 1)));
    });
}

// The lambdas hold the context by reference, so it must live as long as the registry can call
// them. The date format is asked for at each call, so a changed setting takes effect without
// registering again.
void registerDateTextFunctions(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("ISO_Date", 1, 1, [](const Args& a, EvalContext&) {
        // Must be tested first: date() would accept the DateTime too and drop its time.
        if (a[0].type() == xbase::ValueType::DateTime) {
            return Value::character(ISO_Date_Time(a[0].dateTimeMs()));
        }
        return Value::character(ISO_Date(date(a, 0)));
    });
    r.add("DateString", 1, 2, [&ctx](const Args& a, EvalContext&) {
        return Value::character(DateString(date(a, 0), optText(a, 1), ctx.dateFormat()));
    });
    r.add("Parse_Date", 1, 2, [&ctx](const Args& a, EvalContext&) {
        return Value::date(Parse_Date(text(a, 0), optText(a, 1), ctx.dateFormat()));
    });
    r.add("Get_FileTime", 1, 1,
          [](const Args& a, EvalContext&) { return Value::dateTime(Get_FileTime(text(a, 0))); });
    r.add("SetDateFormat", 0, 0,
          [&ctx](const Args&, EvalContext&) { return Value::character(ctx.SetDateFormat()); });
    r.add("Get_Server_Time", 1, 2, [](const Args& a, EvalContext&) {
        return Value::dateTime(Get_Server_Time(text(a, 0), flag(a, 1)));
    });
    r.add("Get_NTP_Time", 2, 2, [&ctx](const Args& a, EvalContext&) {
        Get_NTP_Time(text(a, 0), integer(a, 1), ctx.ui(), ctx.dateFormat());
        // True says only that the call came back without an exception; nothing else about its
        // outcome is passed on.
        return Value::logical(true);
    });
}

void registerIniFunctions(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("Get_IniVal", 2, 3, [&ctx](const Args& a, EvalContext&) {
        return Value::character(ctx.ini().Get_IniVal(text(a, 0), text(a, 1), optText(a, 2)));
    });
    r.add("Get_Ini_Text", 2, 3, [&ctx](const Args& a, EvalContext&) {
        return Value::character(ctx.ini().Get_Ini_Text(text(a, 0), text(a, 1), optText(a, 2)));
    });
    // The number in third place is required here, while the texts of the two readers above may be
    // left out. A missing fourth argument counts as 0.
    r.add("Get_Ini_Number", 3, 4, [&ctx](const Args& a, EvalContext&) {
        return Value::numeric(ctx.ini().Get_Ini_Number(text(a, 0), text(a, 1), number(a, 2),
                                                       optInt(a, 3).value_or(0)));
    });
    r.add("Get_Ini_Keys", 1, 2, [&ctx](const Args& a, EvalContext&) {
        // Only a missing argument becomes "#empty#"; an empty text that is passed stays empty, so
        // the two can be told apart.
        return Value::character(ctx.ini().Get_Ini_Keys(text(a, 0), optText(a, 1, "#empty#")));
    });
    r.add("Set_IniVal", 3, 3, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(ctx.ini().Set_IniVal(text(a, 0), text(a, 1), text(a, 2)));
    });
    r.add("Set_Ini_Number", 3, 4, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(ctx.ini().Set_Ini_Number(text(a, 0), text(a, 1), number(a, 2),
                                                       optInt(a, 3).value_or(0)));
    });
    // The first two arguments are texts and up to nine values follow. With five arguments, those
    // at index 2, 3 and 4 become the values, in that order.
    r.add("Set_Multi_Ini", 2, 11, [&ctx](const Args& a, EvalContext&) {
        std::vector<IniField> values;
        for (std::size_t i = 2; i < a.size(); ++i) {
            // The type of the argument picks the alternative of IniField. Other types, a date for
            // instance, become an empty entry rather than being left out, so the values behind
            // them keep their positions.
            if (a[i].isCharacter())
                values.emplace_back(a[i].text());
            else if (a[i].isLogical())
                values.emplace_back(a[i].logical());
            else if (a[i].isNumber())
                values.emplace_back(a[i].asDouble());
            else
                values.emplace_back(std::monostate{});
        }
        return Value::logical(ctx.ini().Set_Multi_Ini(text(a, 0), text(a, 1), values));
    });
    r.add("Relocate_Ini_Line", 2, 4, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(
            ctx.ini().Relocate_Ini_Line(text(a, 0), text(a, 1), optText(a, 2), optText(a, 3)));
    });
}

void registerCodeFunctions(xbase::FunctionRegistry& r) {
    r.add("CRC_16", 1, 1, [](const Args& a, EvalContext&) { return whole(CRC_16(text(a, 0))); });
    r.add("CRC_32", 1, 1, [](const Args& a, EvalContext&) { return whole(CRC_32(text(a, 0))); });
    r.add("HexToNum", 1, 1,
          [](const Args& a, EvalContext&) { return whole(HexToNum(text(a, 0))); });
    // Registers NumToHex2, NumToHex4, NumToHex6 and NumToHex8. The digit count is captured by
    // value because the loop variable is gone when the function is called.
    for (int digits : {2, 4, 6, 8}) {
        r.add("NumToHex" + std::to_string(digits), 1, 1, [digits](const Args& a, EvalContext&) {
            return Value::character(NumToHex(number(a, 0), digits));
        });
    }
    // The first argument is cut and clamped to an int, but the second stays a double and so may
    // exceed the int range.
    r.add("Base36Char", 2, 2, [](const Args& a, EvalContext&) {
        return Value::character(Base36Char(integer(a, 0), number(a, 1)));
    });
    r.add("Base34Char", 2, 2, [](const Args& a, EvalContext&) {
        return Value::character(Base34Char(integer(a, 0), number(a, 1)));
    });
    r.add("CharBase36", 1, 1,
          [](const Args& a, EvalContext&) { return whole(CharBase36(text(a, 0))); });
    r.add("CharBase34", 1, 1,
          [](const Args& a, EvalContext&) { return whole(CharBase34(text(a, 0))); });
    r.add("CharBitSet", 2, 2, [](const Args& a, EvalContext&) {
        return Value::character(CharBitSet(text(a, 0), integer(a, 1)));
    });
    r.add("CharBitRes", 2, 2, [](const Args& a, EvalContext&) {
        return Value::character(CharBitRes(text(a, 0), integer(a, 1)));
    });
    r.add("CharBitTst", 2, 2, [](const Args& a, EvalContext&) {
        return Value::logical(CharBitTst(text(a, 0), integer(a, 1)));
    });
    // All three arguments may be missing, and Num2Str() is told so instead of being given zeros.
    // The second is a text length and raises the length error when it is too large.
    r.add("Num2Str", 0, 3, [](const Args& a, EvalContext&) {
        std::optional<double> n;
        if (a.get(0)) n = number(a, 0);
        return Value::character(Num2Str(n, optLength(a, 1), optInt(a, 2)));
    });
    r.add("IVal", 1, 1, [](const Args& a, EvalContext&) { return whole(IVal(text(a, 0))); });
    r.add("MIF", 1, 13, [](const Args& a, EvalContext&) {
        const double n = number(a, 0);
        // The number is itself argument 0, so n can serve directly as the index of the choice.
        // With MIF(2, "a", "b") the size is 3 and a[2] is "b"; 2.7 also gives "b", while 0.5 and 3
        // fall through to the empty text. The chosen value is returned with its own type.
        if (n >= 1 && n < static_cast<double>(a.size())) return a[static_cast<std::size_t>(n)];
        return Value::character(std::string_view());
    });
    r.add("RemBs", 1, 1,
          [](const Args& a, EvalContext&) { return Value::character(RemBs(text(a, 0))); });
}

// The numbers here are read with number() rather than integer(), which would clamp 4294967295 to
// 2147483647 before the helper saw it. Only the length in Str2TChar is an int.
void registerBufferFunctions(xbase::FunctionRegistry& r) {
    r.add("Buf2DWord", 1, 1,
          [](const Args& a, EvalContext&) { return whole(Buf2DWord(text(a, 0))); });
    r.add("StrBuf2Num", 1, 1,
          [](const Args& a, EvalContext&) { return whole(StrBuf2Num(text(a, 0))); });
    r.add("Num2Word", 1, 1,
          [](const Args& a, EvalContext&) { return Value::character(Num2Word(number(a, 0))); });
    r.add("Num2DWord", 1, 1,
          [](const Args& a, EvalContext&) { return Value::character(Num2DWord(number(a, 0))); });
    r.add("DWord2StrBuf", 1, 1,
          [](const Args& a, EvalContext&) { return Value::character(DWord2StrBuf(number(a, 0))); });
    r.add("Point2StrBuf", 2, 2, [](const Args& a, EvalContext&) {
        return Value::character(Point2StrBuf(number(a, 0), number(a, 1)));
    });
    r.add("Rect2StrBuf", 4, 4, [](const Args& a, EvalContext&) {
        return Value::character(
            Rect2StrBuf(number(a, 0), number(a, 1), number(a, 2), number(a, 3)));
    });
    r.add("Align2DWord", 1, 1,
          [](const Args& a, EvalContext&) { return whole(Align2DWord(number(a, 0))); });
    // The length decides how large a text is built, so it is checked against the limit before the
    // helper runs.
    r.add("Str2TChar", 2, 2, [](const Args& a, EvalContext&) {
        return Value::character(Str2TChar(text(a, 0), textLength(a, 1)));
    });
    r.add("TChar2Str", 1, 1,
          [](const Args& a, EvalContext&) { return Value::character(TChar2Str(text(a, 0))); });
    r.add("CastUINT", 1, 1, [](const Args& a, EvalContext&) {
        // Texts and numbers go to different overloads, and the explicit string_view selects the
        // one for texts. Any other type ends in number() as a mismatch.
        return whole(a[0].isCharacter() ? CastUINT(std::string_view(a[0].text()))
                                        : CastUINT(number(a, 0)));
    });
    r.add("ToggleRGB", 1, 1,
          [](const Args& a, EvalContext&) { return whole(ToggleRGB(number(a, 0))); });
    r.add("UrlEncode", 1, 2, [](const Args& a, EvalContext&) {
        return Value::character(UrlEncode(text(a, 0), flag(a, 1)));
    });
    r.add("Valid_EmailName", 1, 1,
          [](const Args& a, EvalContext&) { return Value::logical(Valid_EmailName(text(a, 0))); });
    r.add("Valid_DomainName", 1, 1,
          [](const Args& a, EvalContext&) { return Value::logical(Valid_DomainName(text(a, 0))); });
}

// The session is fetched from the context at each call. An alias that is left out arrives as an
// empty text, which stands for the current table.
void registerTableChecks(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("CheckField", 1, 3, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(CheckField(ctx.session(), text(a, 0), optText(a, 1), optText(a, 2)));
    });
    r.add("CheckIndex", 1, 2, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(CheckIndex(ctx.session(), text(a, 0), optText(a, 1)));
    });
    r.add("UnUse", 0, 9, [&ctx](const Args& a, EvalContext&) {
        std::vector<std::string> aliases;
        // The aliases are collected before the first table is closed, so an argument of the wrong
        // type raises its error while all the tables are still open.
        for (std::size_t i = 0; i < a.size(); ++i)
            aliases.push_back(text(a, i));
        UnUse(ctx.session(), aliases);
        return Value::logical(true);
    });
    // The alias must be passed, but it may be empty, and then the current table is compared.
    r.add("AnyChanges", 1, 1, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(AnyChanges(ctx.session(), text(a, 0)));
    });
}

}  // namespace

// The context must outlive the registry's use of these functions, because many of them refer to
// it. The groups registered without it have lambdas that hold nothing of the runner.
void registerValueFunctions(xbase::FunctionRegistry& registry, RunnerContext& context) {
    registerDateFunctions(registry);
    registerDateTextFunctions(registry, context);
    registerIniFunctions(registry, context);
    registerCodeFunctions(registry);
    registerBufferFunctions(registry);
    registerTableChecks(registry, context);
    registerSystemFunctions(registry, context);
}

}  // namespace portiva
