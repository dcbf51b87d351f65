/*
 * Turns field values into the tool's text and command-line text back into typed values. Printing
 * chooses by the value's type, after formatField has dealt with the cases that depend on the
 * field; reading chooses by the field's type letter. Dates pass through Julian day numbers and
 * date-times through one count of milliseconds, with 0 meaning empty in both. Text that does not
 * fit its field ends in one shared type mismatch error.
 */
#include "value_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "xbase/base/error.h"
#include "xbase/file/path_util.h"

namespace xbase::tool {
namespace {

// Being noreturn, it can end a switch case: the logical case in parseFieldValue relies on that not
// to run on into the date case.
[[noreturn]] void bad(const Field& f, std::string_view text) {
    throw Error(err::kTypeMismatch,
                "Wert \"" + std::string(text) + "\" passt nicht zu Feld " + f.name);
}

std::string date(std::int32_t jd) {
    if (jd == 0) return {};
    const CivilDate c = civilFromJulianDay(jd);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
    return buf;
}

// Splits the count into whole days and the rest of the day. A rest of 45296000 ms gives 12 hours,
// 754 % 60 = 34 minutes and 45296 % 60 = 56 seconds; fractions of a second are dropped.
std::string dateTime(std::int64_t ms) {
    if (ms == 0) return {};
    const std::int64_t msOfDay = ms % kMsPerDay;
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", int(msOfDay / 3600000),
                  int(msOfDay / 60000 % 60), int(msOfDay / 1000 % 60));
    return date(static_cast<std::int32_t>(ms / kMsPerDay)) + buf;
}

// Negative `decimals` means no fixed count: 2.5 prints as "2.5" with -1, but as "2.50" with 2.
std::string number(double v, int decimals) {
    char buf[64];
    if (decimals < 0)
        std::snprintf(buf, sizeof buf, "%.15g", v);
    else
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// The copy supplies the terminating zero that strtod needs and a string_view does not promise. The
// whole text must be consumed, and isfinite turns away "inf", "nan" and overflowing input such as
// "1e999".
bool parseDouble(std::string_view text, double& out) {
    const std::string s(text);
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// Reads exactly `n` digits at `at`. Text that is too short gives false, so callers can probe
// without checking the length first; after a failure `out` is not meaningful.
bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// YYYY-MM-DD or YYYYMMDD; returns the length used, 0 when not a date.
std::size_t parseDate(std::string_view s, std::int32_t& jd) {
    int y, m, d;
    std::size_t used = 0;
    if (digits(s, 0, 4, y) && s.size() >= 10 && s[4] == '-' && s[7] == '-' && digits(s, 5, 2, m) &&
        digits(s, 8, 2, d))
        used = 10;
    else if (digits(s, 0, 4, y) && digits(s, 4, 2, m) && digits(s, 6, 2, d))
        used = 8;
    // `used` is tested first because the parts may be unset when neither form matched.
    if (!used || !isValidCivil(y, m, d)) return 0;
    jd = julianDayFromCivil(y, m, d);
    return used;
}

// Accepts a date alone, which means midnight, or a date followed by a blank or 'T' and hh:mm or
// hh:mm:ss. "2024-03-15T08:30" leaves "08:30" as the rest and adds 30600000 ms to the day.
Value parseDateTime(const Field& f, std::string_view s) {
    std::int32_t jd = 0;
    const std::size_t used = parseDate(s, jd);
    if (!used) bad(f, s);
    std::string_view rest = s.substr(used);
    int h = 0, mi = 0, se = 0;
    if (!rest.empty()) {
        if (rest[0] != ' ' && rest[0] != 'T') bad(f, s);
        rest.remove_prefix(1);
        const bool ok =
            digits(rest, 0, 2, h) && rest.size() >= 5 && rest[2] == ':' && digits(rest, 3, 2, mi) &&
            (rest.size() == 5 || (rest.size() == 8 && rest[5] == ':' && digits(rest, 6, 2, se)));
        if (!ok || h > 23 || mi > 59 || se > 59) bad(f, s);
    }
    return Value::dateTime(std::int64_t(jd) * kMsPerDay + ((h * 60 + mi) * 60 + se) * 1000LL);
}

}  // namespace

std::string formatValue(const Value& v, int defaultDecimals) {
    switch (v.type()) {
        case ValueType::Null:
            return ".NULL.";
        case ValueType::Character:
            return v.text();
        case ValueType::Numeric:
            // A negative hint means the value carries no decimals of its own, so the caller's
            // default applies.
            return number(v.numericRaw(),
                          v.decimalsHint() >= 0 ? v.decimalsHint() : defaultDecimals);
        case ValueType::Integer:
            return std::to_string(v.integer());
        case ValueType::Currency:
            return number(double(v.currencyUnits()) / kCurrencyScale, 4);
        case ValueType::Date:
            return date(v.julianDay());
        case ValueType::DateTime:
            return dateTime(v.dateTimeMs());
        case ValueType::Logical:
            return v.logical() ? "T" : "F";
    }
    return {};
}

// Null is settled before the field type is looked at. A B field without decimals prints up to 15
// significant digits instead of being rounded to a whole number.
std::string formatField(const Field& f, const Value& v) {
    if (v.isNull()) return ".NULL.";
    if (f.type == 'C') {
        std::string t = v.text();
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        return t;
    }
    if (f.type == 'B') return number(v.numericRaw(), f.decimals > 0 ? f.decimals : -1);
    return formatValue(v, f.decimals);
}

std::string escapeLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            // The backslash is escaped too, so that a backslash followed by 't' in the data stays
            // distinct from an escaped tab.
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

Value parseFieldValue(const Field& f, std::string_view text) {
    // Tested before the type, so this exact text means null for a C field as well and cannot be
    // entered as characters.
    if (text == ".NULL.") return Value::null();
    double d = 0;
    switch (f.type) {
        case 'N':
        case 'F':
        case 'B':
        case 'I':
        case 'Y':
            if (!parseDouble(text, d)) bad(f, text);
            if (f.type == 'I') {
                if (d != std::floor(d) || std::fabs(d) > 2147483648.0) bad(f, text);
                return Value::integer(static_cast<std::int64_t>(d));
            }
            if (f.type == 'Y') {
                // The limit is checked before scaling, because the scaled amount must fit 64 bits:
                // with four decimals 9.2e14 becomes 9.2e18, just below the maximum of about
                // 9.22e18.
                if (std::fabs(d) >= 9.2e14) bad(f, text);
                return Value::currencyUnits(std::llround(d * kCurrencyScale));
            }
            return Value::numeric(d, f.decimals);
        case 'L': {
            const std::string u = upperAscii(text);
            if (u == "T" || u == ".T." || u == "TRUE" || u == "Y" || u == "J")
                return Value::logical(true);
            if (u == "F" || u == ".F." || u == "FALSE" || u == "N") return Value::logical(false);
            bad(f, text);
        }
        case 'D': {
            if (text.empty()) return Value::date(0);
            std::int32_t jd = 0;
            // parseDate gives 0 on failure and the text is not empty here, so one comparison
            // catches both a bad date and trailing characters.
            if (parseDate(text, jd) != text.size()) bad(f, text);
            return Value::date(jd);
        }
        case 'T':
            return text.empty() ? Value::dateTime(0) : parseDateTime(f, text);
        default:
            return Value::character(text);
    }
}

}  // namespace xbase::tool
