/*
 * Works out each operator by testing the operand types in a fixed order, then checks the range of
 * a computed number or date before storing it. Addition and subtraction look for nulls first, then
 * texts, then dates, and take what is left as numbers; the other two-operand arithmetic starts at
 * the numbers. Once a sum, difference or product involves a currency, it is formed in long double
 * currency units and rounded once at the end. `out` may be one of the operands, so operands are
 * read before it is overwritten.
 */
#include "xbase/expr/expr_operators.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "xbase/base/error.h"
#include "xbase/expr/text_limit.h"

namespace xbase {

namespace {

constexpr long double kScale = static_cast<long double>(kCurrencyScale);

bool isDateLikeType(ValueType t) {
    return t == ValueType::Date || t == ValueType::DateTime;
}

// Both operands numbers; false when one is a null (the result was set to null).
bool bothNumbers(const Value& l, const Value& r, Value& out, std::string_view op) {
    // Nulls are tested before types, so null * "A" gives null and not a type error.
    if (l.isNull() || r.isNull()) {
        out.setNull();
        return false;
    }
    if (!l.isNumber() || !r.isNumber()) throwTypeMismatch(op);
    return true;
}

// Refuses infinity and NaN alike: 0 ^ -1 and a negative base with a fractional exponent both end
// here as a numeric overflow.
void setChecked(Value& out, double number, int decimals) {
    if (!std::isfinite(number)) throw Error(err::kNumericOverflow, "Numerischer Überlauf.");
    out.setNumeric(number, decimals);
}

// Rounds to whole units, halves away from zero. The bounds lie just inside the 64-bit range and
// are tested before the cast, which would be undefined outside it; the negated form also catches
// NaN.
void setCurrency(Value& out, long double units) {
    units = std::round(units);
    if (!(units > -9.2e18L && units < 9.2e18L)) {
        throw Error(err::kNumericOverflow, "Numerischer Überlauf.");
    }
    out.setCurrencyUnits(static_cast<std::int64_t>(units));
}

// A currency gives its stored units directly. Other numbers are scaled and may keep a fraction of
// a unit, which setCurrency later rounds but compareValues does not.
long double currencyUnitsOf(const Value& v) {
    return v.type() == ValueType::Currency ? static_cast<long double>(v.currencyUnits())
                                           : static_cast<long double>(v.asDouble()) * kScale;
}

int decimalsOf(const Value& v) {
    return v.type() == ValueType::Integer
               ? 0
               : (v.type() == ValueType::Currency ? 4 : v.decimalsHint());
}

// A negative hint means that the number of decimals is not known, and it spreads: 1.25 + 3 gets 2
// decimals, but (1 / 3) + 0.5 gets -1, because division sets -1.
int largerDecimals(const Value& l, const Value& r) {
    const int a = decimalsOf(l);
    const int b = decimalsOf(r);
    return (a < 0 || b < 0) ? -1 : std::max(a, b);
}

// Puts a date at its midnight on the date-time line. The day number is widened first, since the
// product does not fit 32 bits. An empty date gives 0 and so sorts before the real ones.
std::int64_t msOf(const Value& v) {
    return v.type() == ValueType::Date ? static_cast<std::int64_t>(v.julianDay()) * kMsPerDay
                                       : v.dateTimeMs();
}

template <typename T>
int sign3(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

std::int64_t msFromSeconds(double seconds) {
    const double ms = std::round(seconds * 1000.0);
    if (!(std::fabs(ms) < 9.0e18)) throw Error(err::kNumericOverflow, "Numerischer Überlauf.");
    return static_cast<std::int64_t>(ms);
}

[[noreturn]] void dateOutOfRange() {
    throw Error(err::kDateOutOfRange,
                "Datum oder Zeitstempel außerhalb von 0001-01-01 bis 9999-12-31.");
}

// Date + days and date-time + seconds; a result outside 0001-01-01 ... 9999-12-31 is an
// error, never a wrapped year. Empty dates stay empty.
void shiftDate(const Value& d, double amount, bool subtract, Value& out) {
    // Fractions of a day are cut toward zero, so date + 1.9 and date - 1.9 each move one day. An
    // empty date ignores the amount.
    if (d.type() == ValueType::Date) {
        if (d.julianDay() == 0) {
            out.setDate(0);
            return;
        }
        const double days = std::trunc(amount);
        const double jdn = static_cast<double>(d.julianDay()) + (subtract ? -days : days);
        // Tested while still a double, so that a huge amount cannot wrap in the cast to 32 bits. A
        // NaN fails the test too.
        if (!(jdn >= kFirstJulianDay && jdn <= kLastJulianDay)) dateOutOfRange();
        out.setDate(static_cast<std::int32_t>(jdn));
        return;
    }
    if (d.dateTimeMs() == 0) {
        out.setDateTime(0);
        return;
    }
    const double ms =
        static_cast<double>(d.dateTimeMs()) + std::round(amount * 1000.0) * (subtract ? -1.0 : 1.0);
    // The upper bound is the midnight after the last day, exclusive, so that the whole last day is
    // allowed. Passing this test also keeps the integer sum below from overflowing.
    if (!(ms >= static_cast<double>(kFirstJulianDay) * kMsPerDay &&
          ms < (static_cast<double>(kLastJulianDay) + 1) * kMsPerDay))
        dateOutOfRange();
    // The sum is repeated in integers; the double above serves only for the range test.
    const std::int64_t delta = msFromSeconds(amount);
    out.setDateTime(d.dateTimeMs() + (subtract ? -delta : delta));
}

}  // namespace

void throwTypeMismatch(std::string_view what) {
    throw Error(err::kTypeMismatch,
                "Datentypen passen nicht zusammen (" + std::string(what) + ").");
}

// An inexact comparison with an empty right text gives 0, since the left text is cut to nothing.
// Swapping the operands can therefore change the result.
int compareText(std::string_view left, std::string_view right, bool exact) noexcept {
    if (!exact && left.size() > right.size()) left = left.substr(0, right.size());
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Compared as unsigned, so that codes above 127 sort after ASCII even where char is
        // signed.
        const auto a = static_cast<unsigned char>(left[i]);
        const auto b = static_cast<unsigned char>(right[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    // The rest of the longer text against blanks.
    const std::string_view rest = left.size() > common ? left.substr(common) : right.substr(common);
    const int restSign = left.size() > common ? 1 : -1;
    // The first character that is not a blank decides. In an exact comparison "ABC" against "AB"
    // gives 1, and "AB  " against "AB" gives 0; a code below the blank, such as a tab, makes the
    // longer text the smaller one.
    for (char ch : rest) {
        const auto c = static_cast<unsigned char>(ch);
        if (c != ' ') return c > ' ' ? restSign : -restSign;
    }
    return 0;
}

// Two nulls have the same type but still do not compare, so compareValues throws for them.
bool comparable(const Value& l, const Value& r) noexcept {
    if (l.isNumber() && r.isNumber()) return true;
    if (isDateLikeType(l.type()) && isDateLikeType(r.type())) return true;
    return l.type() == r.type() && !l.isNull();
}

int compareValues(const Value& l, const Value& r, bool exact) {
    if (!comparable(l, r)) throwTypeMismatch("Vergleich");
    switch (l.type()) {
        case ValueType::Character:
            return compareText(l.text(), r.text(), exact);
        case ValueType::Logical:
            return sign3(l.logical() ? 1 : 0, r.logical() ? 1 : 0);
        case ValueType::Date:
        case ValueType::DateTime:
            return sign3(msOf(l), msOf(r));
        default:
            break;
    }
    // Both sides hold 64-bit integers here, so they are compared without a detour through double,
    // which would merge neighbouring values beyond 2^53.
    if (l.type() == r.type() && l.type() != ValueType::Numeric) {
        return sign3(l.integer(), r.integer());  // integers, or currency units
    }
    if (l.type() == ValueType::Currency || r.type() == ValueType::Currency) {
        return sign3(currencyUnitsOf(l), currencyUnitsOf(r));
    }
    return sign3(l.asDouble(), r.asDouble());
}

void addValues(const Value& l, const Value& r, Value& out) {
    if (l.isNull() || r.isNull()) {
        out.setNull();
        return;
    }
    if (l.isCharacter() && r.isCharacter()) {
        requireTextLength(std::uint64_t(l.text().size()) + r.text().size());
        // When `out` is the right operand, copying the left text into it would destroy the right
        // one, so the join is built aside. When `out` is the left operand, the text is appended in
        // place.
        if (&out == &r) {
            std::string joined = l.text() + r.text();
            out.setCharacter(joined);
            return;
        }
        if (&out != &l) out.setCharacter(l.text());
        out.mutableText().append(r.text());
        return;
    }
    if (isDateLikeType(l.type()) && r.isNumber()) return shiftDate(l, r.asDouble(), false, out);
    if (l.isNumber() && isDateLikeType(r.type())) return shiftDate(r, l.asDouble(), false, out);
    // Date plus date also arrives here and is refused, as neither side is a number.
    if (!bothNumbers(l, r, out, "+")) return;
    if (l.type() == ValueType::Currency || r.type() == ValueType::Currency) {
        return setCurrency(out, currencyUnitsOf(l) + currencyUnitsOf(r));
    }
    setChecked(out, l.asDouble() + r.asDouble(), largerDecimals(l, r));
}

void subtractValues(const Value& l, const Value& r, Value& out) {
    if (l.isNull() || r.isNull()) {
        out.setNull();
        return;
    }
    if (l.isCharacter() && r.isCharacter()) {
        const std::string_view lt = l.text();
        std::size_t keep = lt.size();
        // Finds where the trailing blanks of the left text begin: "AB  " - "CD" has keep 2 and
        // blanks 2 and gives "ABCD  ", as long as both texts together.
        while (keep > 0 && lt[keep - 1] == ' ')
            --keep;
        const std::size_t blanks = lt.size() - keep;
        requireTextLength(std::uint64_t(lt.size()) + r.text().size());
        std::string joined;
        joined.reserve(lt.size() + r.text().size());
        joined.append(lt.substr(0, keep)).append(r.text()).append(blanks, ' ');
        out.setCharacter(joined);
        return;
    }
    if (isDateLikeType(l.type()) && r.isNumber()) return shiftDate(l, r.asDouble(), true, out);
    if (l.type() == ValueType::Date && r.type() == ValueType::Date) {
        return out.setNumeric(static_cast<double>(l.julianDay()) - r.julianDay(), 0);
    }
    // At least one side is a date-time, so the difference is in seconds and a plain date counts
    // from midnight: 2024-01-31 10:20:30 minus the date 2024-01-31 gives 37230.
    if (isDateLikeType(l.type()) && isDateLikeType(r.type())) {
        return out.setNumeric(static_cast<double>(msOf(l) - msOf(r)) / 1000.0, 0);
    }
    if (!bothNumbers(l, r, out, "-")) return;
    if (l.type() == ValueType::Currency || r.type() == ValueType::Currency) {
        return setCurrency(out, currencyUnitsOf(l) - currencyUnitsOf(r));
    }
    setChecked(out, l.asDouble() - r.asDouble(), largerDecimals(l, r));
}

void multiplyValues(const Value& l, const Value& r, Value& out) {
    if (!bothNumbers(l, r, out, "*")) return;
    const bool lc = l.type() == ValueType::Currency;
    const bool rc = r.type() == ValueType::Currency;
    // The product of two unit counts carries the scale twice, so one factor is divided out.
    if (lc && rc) return setCurrency(out, currencyUnitsOf(l) * currencyUnitsOf(r) / kScale);
    if (lc) return setCurrency(out, currencyUnitsOf(l) * static_cast<long double>(r.asDouble()));
    if (rc) return setCurrency(out, currencyUnitsOf(r) * static_cast<long double>(l.asDouble()));
    const int a = decimalsOf(l);
    const int b = decimalsOf(r);
    // 1.25 * 0.5 gets 2 + 1 = 3 decimals; the sum is capped at 18, and an unknown hint stays
    // unknown.
    setChecked(out, l.asDouble() * r.asDouble(), (a < 0 || b < 0) ? -1 : std::min(a + b, 18));
}

void divideValues(const Value& l, const Value& r, Value& out) {
    if (!bothNumbers(l, r, out, "/")) return;
    if (r.asDouble() == 0.0) throw Error(err::kDivisionByZero, "Division durch Null.");
    if (l.type() == ValueType::Currency) {
        // A currency divisor is brought back to its plain amount, so $6 / $2 gives $3. A plain
        // number divided by a currency takes the numeric path below.
        const long double divisor = r.type() == ValueType::Currency
                                        ? currencyUnitsOf(r) / kScale
                                        : static_cast<long double>(r.asDouble());
        return setCurrency(out, currencyUnitsOf(l) / divisor);
    }
    setChecked(out, l.asDouble() / r.asDouble(), -1);
}

void moduloValues(const Value& l, const Value& r, Value& out) {
    if (!bothNumbers(l, r, out, "%")) return;
    const double b = r.asDouble();
    if (b == 0.0) throw Error(err::kDivisionByZero, "Division durch Null.");
    const double a = l.asDouble();
    double m = std::fmod(a, b);
    // fmod follows the sign of the dividend, so a remainder of the wrong sign is moved by one
    // divisor: -7 % 3 goes from -1 to 2, and 7 % -3 from 1 to -2. A zero remainder stays.
    if (m != 0.0 && ((m < 0) != (b < 0))) m += b;
    setChecked(out, m, largerDecimals(l, r));
}

void powerValues(const Value& l, const Value& r, Value& out) {
    if (!bothNumbers(l, r, out, "^")) return;
    setChecked(out, std::pow(l.asDouble(), r.asDouble()), -1);
}

// A numeric keeps its decimals and width hints; texts, logicals and dates are refused.
void negateValue(const Value& v, Value& out) {
    switch (v.type()) {
        case ValueType::Null:
            return out.setNull();
        case ValueType::Numeric:
            return out.setNumeric(-v.numericRaw(), v.decimalsHint(), v.widthHint());
        case ValueType::Integer:
        case ValueType::Currency:
            // The smallest 64-bit value (a damaged currency field) has no negative.
            if (v.integer() == std::numeric_limits<std::int64_t>::min())
                throw Error(err::kNumericOverflow, "Numerischer Überlauf.");
            return v.type() == ValueType::Integer ? out.setInteger(-v.integer())
                                                  : out.setCurrencyUnits(-v.currencyUnits());
        default:
            throwTypeMismatch("-");
    }
}

bool containsText(std::string_view needle, std::string_view haystack) noexcept {
    // find() reports an empty needle at position 0, hence the separate test.
    return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

}  // namespace xbase
