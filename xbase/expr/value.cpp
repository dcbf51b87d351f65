/*
 * Builds values and compares them, and converts between calendar dates and Julian day numbers. The
 * factories start from a null value and mostly fill it through the in-place setters, so the
 * clamping of numeric hints lives in one place. Comparison and conversion to double first look at
 * the type tag, because it alone tells which union member holds the content. The calendar
 * functions use integer arithmetic only and keep no state.
 */
#include "xbase/expr/value.h"

#include <utility>

namespace xbase {

Value Value::character(std::string_view bytes) {
    Value v;
    v.setCharacter(bytes);
    return v;
}

Value Value::character(std::string&& bytes) {
    Value v;
    v.type_ = ValueType::Character;
    // Takes over the caller's string, where setCharacter would copy the bytes.
    v.text_ = std::move(bytes);
    return v;
}

Value Value::numeric(double number, int decimals, int width) {
    Value v;
    v.setNumeric(number, decimals, width);
    return v;
}

Value Value::integer(std::int64_t number) {
    Value v;
    v.setInteger(number);
    return v;
}

Value Value::currencyUnits(std::int64_t tenThousandths) {
    Value v;
    v.setCurrencyUnits(tenThousandths);
    return v;
}

Value Value::date(std::int32_t julianDay) {
    Value v;
    v.setDate(julianDay);
    return v;
}

Value Value::dateTime(std::int64_t msSinceJulianZero) {
    Value v;
    v.setDateTime(msSinceJulianZero);
    return v;
}

Value Value::logical(bool flag) {
    Value v;
    v.setLogical(flag);
    return v;
}

double Value::asDouble() const noexcept {
    switch (type_) {
        case ValueType::Numeric:
            return u_.number;
        case ValueType::Integer:
            return static_cast<double>(u_.i64);
        case ValueType::Currency:
            // 12345 units give 1.2345. Counts beyond 2^53 may already be rounded by the cast.
            return static_cast<double>(u_.i64) / static_cast<double>(kCurrencyScale);
        default:
            return 0.0;
    }
}

bool operator==(const Value& a, const Value& b) noexcept {
    // No conversion between number types: integer 1 and numeric 1.0 are unequal.
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
        case ValueType::Null:
            return true;
        case ValueType::Character:
            return a.text_ == b.text_;
        case ValueType::Numeric:
            // Compared as doubles, so a NaN is unequal even to itself, and 0.0 equals -0.0.
            return a.u_.number == b.u_.number;
        case ValueType::Logical:
            return a.u_.flag == b.u_.flag;
        // Integer, currency, date and date-time all keep their content in i64.
        default:
            return a.u_.i64 == b.u_.i64;
    }
}

char typeLetter(ValueType type) noexcept {
    switch (type) {
        case ValueType::Null:
            return 'X';
        case ValueType::Character:
            return 'C';
        case ValueType::Numeric:
        case ValueType::Integer:
            return 'N';
        case ValueType::Currency:
            return 'Y';
        case ValueType::Date:
            return 'D';
        case ValueType::DateTime:
            return 'T';
        case ValueType::Logical:
            return 'L';
    }
    return 'U';
}

// Days-from-civil after H. Hinnant's algorithm, shifted to Julian day numbers.
std::int32_t julianDayFromCivil(int year, int month, int day) noexcept {
    // Years are counted from March, which puts the leap day last: 1 January 2000 has y = 1999, mp
    // = 10, doy = 306, and comes out as 2451545.
    const int y = year - (month <= 2 ? 1 : 0);
    // Division truncates toward zero; the shift by 399 makes it round down, so y = -1 falls in era
    // -1 with yoe 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t daysSince1970 = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return static_cast<std::int32_t>(daysSince1970 + 2440588);
}

CivilDate civilFromJulianDay(std::int32_t julianDay) noexcept {
    const std::int64_t z = static_cast<std::int64_t>(julianDay) - 2440588 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = static_cast<int>(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the last term it would be 400.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    CivilDate c;
    c.day = doy - (153 * mp + 2) / 5 + 1;
    c.month = mp < 10 ? mp + 3 : mp - 9;
    c.year = static_cast<int>(yoe + era * 400) + (c.month <= 2 ? 1 : 0);
    return c;
}

bool isValidCivil(int year, int month, int day) noexcept {
    // The month must be checked before it indexes kDays.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int last = kDays[month - 1];
    if (month == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))) last = 29;
    return day <= last;
}

}  // namespace xbase
