/*
 * Turns values into text and date text back into day numbers. Numbers are rounded in one of two
 * ways: quickUnits scales small ones to an integer count, and roundDigits works on the decimal
 * digits when the quick way declines. appendFixed uses both, and appendStr and the display text
 * build on it. Date output and date input take their field order from the same shapeOf, so a
 * format is changed in one place. The append functions add to the caller's string and leave what
 * it already holds in place.
 */
#include "xbase/expr/expr_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace xbase {

namespace {

// A number rounded on its decimal form: digits d[0..count) where d[0] has the place value
// 10^exp. count == 0 means zero.
struct RoundedDigits {
    bool negative = false;
    char d[24] = {};
    int count = 0;
    int exp = 0;
};

// Prints the number with 15 significant digits and rounds that text by hand. For 2.675 and two
// decimals the digits are 2675 and zeros, exp is 0 and keep is 3; the fourth digit is 5, so the 7
// before it becomes 8 and the result is 268, read as 2.68. Zero and non-finite input give count 0.
RoundedDigits roundDigits(double x, int decimals) {
    RoundedDigits r;
    if (x == 0.0 || !std::isfinite(x)) return r;
    r.negative = x < 0;
    char sci[40];
    auto res =
        std::to_chars(sci, sci + sizeof sci, std::fabs(x), std::chars_format::scientific, 14);
    *res.ptr = '\0';
    char digits[16];
    digits[0] = sci[0];
    // sci[1] is the decimal point, so the remaining 14 digits begin at sci + 2.
    std::memcpy(digits + 1, sci + 2, 14);
    const char* e = std::strchr(sci, 'e');
    int exp = std::atoi(e + 1);
    int keep = exp + decimals + 1;
    // No digit reaches the last place wanted. With keep at 0 the first digit stands just right of
    // that place and decides alone: 0.006 to two decimals has exp -3, and its 6 rounds up to a
    // single 1 at 10^-2. With a smaller keep the number is below a tenth of that place and becomes
    // zero.
    if (keep <= 0) {
        if (keep == 0 && digits[0] >= '5') {
            r.d[0] = '1';
            r.count = 1;
            r.exp = -decimals;
        } else {
            r.negative = false;
        }
        return r;
    }
    // With all 15 digits kept there is no further digit to round on; to_chars has already rounded
    // the last one.
    if (keep > 15) keep = 15;
    bool carry = keep < 15 && digits[keep] >= '5';
    for (int i = keep - 1; carry && i >= 0; --i) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            carry = false;
        }
    }
    int start = 0;
    // A carry still pending means all the digits kept were nines. 9.996 to two decimals turns 999
    // into 000, so a 1 goes in front and the exponent rises by one: 10.00.
    if (carry) {
        r.d[0] = '1';
        start = 1;
        ++exp;
    }
    std::memcpy(r.d + start, digits, static_cast<std::size_t>(keep));
    r.count = keep + start;
    r.exp = exp;
    // Dropping trailing zeros loses nothing, since digitAt answers '0' for places beyond the
    // stored digits.
    while (r.count > 0 && r.d[r.count - 1] == '0')
        --r.count;
    if (r.count == 0) r.negative = false;
    return r;
}

// Place 0 is the units digit and -1 the first decimal. With exp 1, place 0 is index 1.
char digitAt(const RoundedDigits& r, int place) {
    const int index = r.exp - place;
    return (index >= 0 && index < r.count) ? r.d[index] : '0';
}

// Writes the last two digits only, so 2024 gives "24". The number must not be negative, as the
// remainder would then yield characters below '0'.
void appendTwo(std::string& out, int n) {
    out.push_back(static_cast<char>('0' + (n / 10) % 10));
    out.push_back(static_cast<char>('0' + n % 10));
}

void appendFour(std::string& out, int n) {
    appendTwo(out, (n / 100) % 100);
    appendTwo(out, n % 100);
}

enum class Order { Mdy, Dmy, Ymd };

struct FormatShape {
    Order order;
    char separator;
};

FormatShape shapeOf(DateFormat f) {
    switch (f) {
        case DateFormat::American:
        case DateFormat::Mdy:
            return {Order::Mdy, '/'};
        case DateFormat::Usa:
            return {Order::Mdy, '-'};
        case DateFormat::Ansi:
            return {Order::Ymd, '.'};
        case DateFormat::Japan:
        case DateFormat::Taiwan:
        case DateFormat::Ymd:
            return {Order::Ymd, '/'};
        case DateFormat::British:
        case DateFormat::French:
        case DateFormat::Dmy:
            return {Order::Dmy, '/'};
        case DateFormat::German:
            return {Order::Dmy, '.'};
        case DateFormat::Italian:
            return {Order::Dmy, '-'};
    }
    return {Order::Dmy, '.'};
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// The common case without the decimal form: |x| rounded to `decimals` places as a count of
// 10^-decimals, when the count is below 10^9 and |x| is not within reach of a half, where the
// decimal form's rounding could differ. False when the slow path must decide.
bool quickUnits(double x, int decimals, std::uint64_t& units) {
    if (decimals < 0 || decimals > 18) return false;
    const double y = std::fabs(x) * kPow10[decimals];
    // Written as a negated comparison so that NaN fails it as well and goes to the slow path.
    if (!(y < 1e9)) return false;
    const double whole = std::floor(y);
    const double fraction = y - whole;
    // 2.675 * 100 lands at or just beside 267.5 depending on its binary form, so a fraction this
    // close to a half is left to the decimal digits.
    if (std::fabs(fraction - 0.5) < 1e-6) return false;
    units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    return true;
}

}  // namespace

// Negative decimals are refused by quickUnits and handled by roundDigits: 1250 with -2 keeps two
// digits, the 5 after them rounds 12 up to 13, and the result is 1300. Infinities and NaN come
// back unchanged.
double roundHalfAway(double x, int decimals) {
    if (!std::isfinite(x)) return x;
    if (decimals > 18) decimals = 18;
    std::uint64_t units = 0;
    if (quickUnits(x, decimals, units)) {
        // Both numbers are exact as doubles, so the single division gives the double nearest to
        // the decimal result. Multiplying by a negative power of ten would add a second rounding
        // error.
        const double magnitude = static_cast<double>(units) / kPow10[decimals];
        return units == 0 ? 0.0 : (x < 0 ? -magnitude : magnitude);
    }
    const RoundedDigits r = roundDigits(x, decimals);
    if (r.count == 0) return 0.0;
    // The digits are written in scientific notation and read back, which yields the double nearest
    // to the rounded decimal number.
    char buf[48];
    int n = 0;
    if (r.negative) buf[n++] = '-';
    buf[n++] = r.d[0];
    buf[n++] = '.';
    for (int i = 1; i < r.count; ++i)
        buf[n++] = r.d[i];
    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "e%d", r.exp);
    double out = 0;
    std::from_chars(buf, buf + n, out);
    return out;
}

void appendFixed(std::string& out, double x, int decimals, char point) {
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    if (!std::isfinite(x)) {
        out.push_back('*');
        return;
    }
    std::uint64_t units = 0;
    if (quickUnits(x, decimals, units)) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, units).ptr;
        const auto count = static_cast<int>(end - digits);
        // The sign depends on the rounded count, so -0.001 with two decimals is "0.00" without a
        // minus.
        if (x < 0 && units != 0) out.push_back('-');
        // The last `decimals` digits of the count belong behind the point. 1250 with two decimals
        // leaves whole at 2 and gives "12.50"; 5 leaves it at -1, so a "0", the point and one
        // filler zero come before the 5: "0.05".
        const int whole = count - decimals;
        if (whole <= 0) {
            out.push_back('0');
        } else {
            out.append(digits, static_cast<std::size_t>(whole));
        }
        if (decimals > 0) {
            out.push_back(point);
            if (whole < 0) out.append(static_cast<std::size_t>(-whole), '0');
            const int from = whole < 0 ? 0 : whole;
            out.append(digits + from, static_cast<std::size_t>(count - from));
        }
        return;
    }
    const RoundedDigits r = roundDigits(x, decimals);
    if (r.negative) out.push_back('-');
    // Starting no lower than place 0 writes the "0" before the point for numbers below one.
    for (int place = r.exp > 0 ? r.exp : 0; place >= 0; --place)
        out.push_back(digitAt(r, place));
    if (decimals > 0) {
        out.push_back(point);
        for (int place = -1; place >= -decimals; --place)
            out.push_back(digitAt(r, place));
    }
}

std::string fixedText(double x, int decimals, char point) {
    std::string s;
    appendFixed(s, x, decimals, point);
    return s;
}

// Tries the wanted decimals first and then one fewer each time until the text fits. 12.345 in
// width 5 with three decimals needs six characters, and with two it fits as "12.35". Each attempt
// formats x anew and not the shortened text, so rounding errors do not add up.
void appendStr(std::string& out, double x, int width, int decimals, char point) {
    if (width < 1) width = 1;
    if (width > 255) width = 255;
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    if (decimals > width) decimals = width;
    const std::size_t start = out.size();
    if (std::isfinite(x)) {
        for (int d = decimals; d >= 0; --d) {
            // Removes the previous attempt but keeps the text the caller had before `start`.
            out.resize(start);
            appendFixed(out, x, d, point);
            auto len = static_cast<int>(out.size() - start);
            // A number below one drops its leading zero before it drops decimals: ".50".
            const std::size_t zero = start + (out[start] == '-' ? 1 : 0);
            if (len > width && d > 0 && out[zero] == '0') {
                out.erase(zero, 1);
                --len;
            }
            if (len <= width) {
                out.insert(start, static_cast<std::size_t>(width - len), ' ');
                return;
            }
        }
    }
    // Non-finite numbers arrive here directly and fill the field with asterisks, as do numbers too
    // wide even without decimals.
    out.resize(start);
    out.append(static_cast<std::size_t>(width), '*');
}

std::string strText(double x, int width, int decimals, char point) {
    std::string s;
    appendStr(s, x, width, decimals, point);
    return s;
}

int displayDecimals(const Value& v, const EvalSettings& settings) {
    switch (v.type()) {
        case ValueType::Integer:
            return 0;
        case ValueType::Currency:
            return 4;
        default:
            return v.decimalsHint() >= 0 ? v.decimalsHint() : settings.decimals;
    }
}

void appendDateText(std::string& out, std::int32_t julianDay, const EvalSettings& settings) {
    const FormatShape shape = shapeOf(settings.dateFormat);
    // Day 0 stands for the empty date and is not converted. Its blanks are as wide as the digits
    // of a real date, so columns stay aligned.
    const bool empty = julianDay == 0;
    const CivilDate c = empty ? CivilDate{} : civilFromJulianDay(julianDay);
    auto year = [&] {
        if (empty) {
            out.append(settings.century ? 4 : 2, ' ');
        } else if (settings.century) {
            appendFour(out, c.year);
        } else {
            appendTwo(out, c.year % 100);
        }
    };
    auto two = [&](int n) {
        if (empty) {
            out.append(2, ' ');
        } else {
            appendTwo(out, n);
        }
    };
    switch (shape.order) {
        case Order::Mdy:
            two(c.month), out.push_back(shape.separator), two(c.day);
            out.push_back(shape.separator), year();
            break;
        case Order::Dmy:
            two(c.day), out.push_back(shape.separator), two(c.month);
            out.push_back(shape.separator), year();
            break;
        case Order::Ymd:
            year(), out.push_back(shape.separator), two(c.month);
            out.push_back(shape.separator), two(c.day);
            break;
    }
}

void appendDateKey(std::string& out, std::int32_t julianDay) {
    if (julianDay == 0) {
        out.append(8, ' ');
        return;
    }
    const CivilDate c = civilFromJulianDay(julianDay);
    appendFour(out, c.year);
    appendTwo(out, c.month);
    appendTwo(out, c.day);
}

// Fractions of a second are cut off, not rounded: 45296789 ms is 45296 seconds and gives
// "12:34:56".
void appendTimeText(std::string& out, std::int64_t msOfDay) {
    const auto seconds = static_cast<int>(msOfDay / 1000);
    appendTwo(out, seconds / 3600);
    out.push_back(':');
    appendTwo(out, (seconds / 60) % 60);
    out.push_back(':');
    appendTwo(out, seconds % 60);
}

void appendDateTimeText(std::string& out, std::int64_t ms, const EvalSettings& settings) {
    if (ms == 0) {
        appendDateText(out, 0, settings);
        out.append(" ");
        out.append("  :  :  ");
        return;
    }
    // The value counts milliseconds from day 0, so the division gives the day number and the
    // remainder the time of day.
    const std::int64_t day = ms / kMsPerDay;
    appendDateText(out, static_cast<std::int32_t>(day), settings);
    out.push_back(' ');
    appendTimeText(out, ms - day * kMsPerDay);
}

// Collects the first three runs of digits and assigns them by the session's field order. What
// stands between them is not compared with the format's separator, and text after the third run is
// ignored. Fewer than three runs, such as "20240131" written without separators, give the empty
// date.
std::int32_t parseDateText(std::string_view text, const EvalSettings& settings) {
    int fields[3] = {0, 0, 0};
    int widths[3] = {0, 0, 0};
    int n = 0;
    std::size_t i = 0;
    while (i < text.size() && n < 3) {
        while (i < text.size() && !(text[i] >= '0' && text[i] <= '9'))
            ++i;
        if (i >= text.size()) break;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // At most five digits enter the number, which keeps it from overflowing an int; the
            // width goes on counting.
            if (widths[n] < 5) fields[n] = fields[n] * 10 + (text[i] - '0');
            ++widths[n];
            ++i;
        }
        ++n;
    }
    if (n < 3) return 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int yearWidth = 0;
    switch (shapeOf(settings.dateFormat).order) {
        case Order::Mdy:
            month = fields[0], day = fields[1], year = fields[2], yearWidth = widths[2];
            break;
        case Order::Dmy:
            day = fields[0], month = fields[1], year = fields[2], yearWidth = widths[2];
            break;
        case Order::Ymd:
            year = fields[0], month = fields[1], day = fields[2], yearWidth = widths[0];
            break;
    }
    // The width typed decides, not the value: "79" becomes 2079 and "80" becomes 1980, while
    // "0079" stays year 79.
    if (yearWidth <= 2) year += year < 80 ? 2000 : 1900;
    if (!isValidCivil(year, month, day)) return 0;
    return julianDayFromCivil(year, month, day);
}

void appendDisplayText(std::string& out, const Value& v, const EvalSettings& settings) {
    switch (v.type()) {
        case ValueType::Null:
            out.append(".NULL.");
            return;
        case ValueType::Character:
            out.append(v.text());
            return;
        case ValueType::Numeric:
        case ValueType::Integer:
        case ValueType::Currency:
            appendFixed(out, v.asDouble(), displayDecimals(v, settings), settings.point);
            return;
        case ValueType::Date:
            appendDateText(out, v.julianDay(), settings);
            return;
        case ValueType::DateTime:
            appendDateTimeText(out, v.dateTimeMs(), settings);
            return;
        case ValueType::Logical:
            out.append(v.logical() ? ".T." : ".F.");
            return;
    }
}

std::string displayText(const Value& v, const EvalSettings& settings) {
    std::string s;
    appendDisplayText(s, v, settings);
    return s;
}

}  // namespace xbase
