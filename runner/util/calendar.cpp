/*
 * Does calendar arithmetic on plain day numbers, going through year, month and day only where a
 * month or year boundary matters. Week functions need just the remainder by 7, and the week number
 * is derived from the day of the year. The date-time functions that take a date end in dateTimeOf,
 * which also turns the empty date into the empty date-time. Text fields of a time are read either
 * strictly, with a check of each piece, or by fixed position.
 */
#include "runner/util/calendar.h"

#include <ctime>

#include "runner/util/number_text.h"
#include "xbase/expr/value.h"

namespace portiva {
namespace {

constexpr std::int64_t kMsPerDay = xbase::kMsPerDay;
const JulianDay kUnixEpoch = xbase::julianDayFromCivil(1970, 1, 1);

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

xbase::CivilDate civil(JulianDay d) {
    return xbase::civilFromJulianDay(d);
}

}  // namespace

JulianDay fDoY(JulianDay d) {
    return d == kEmptyDate ? kEmptyDate : xbase::julianDayFromCivil(civil(d).year, 1, 1);
}

JulianDay lDoY(JulianDay d) {
    return d == kEmptyDate ? kEmptyDate : xbase::julianDayFromCivil(civil(d).year, 12, 31);
}

JulianDay fDoM(JulianDay d) {
    if (d == kEmptyDate) return kEmptyDate;
    const auto c = civil(d);
    return xbase::julianDayFromCivil(c.year, c.month, 1);
}

JulianDay lDoM(JulianDay d) {
    if (d == kEmptyDate) return kEmptyDate;
    const auto c = civil(d);
    return xbase::julianDayFromCivil(c.year, c.month, daysInMonth(c.year, c.month));
}

// Counts from 1: 5 March 2014 gives 31 + 28 + 5 = 64.
int nDoY(JulianDay d) {
    return d == kEmptyDate ? 0 : d - fDoY(d) + 1;
}

// Julian day 0 is a Monday, so remainder 0 becomes 1. For 1 March 2021, day 2459275, the remainder
// is 0. The empty date is not caught here; callers test for it first.
int isoWeekday(JulianDay d) {
    return d % 7 + 1;
}

// The week belongs to the year of its Thursday.
int WoD(JulianDay d) {
    if (d == kEmptyDate) return 0;
    // Friday 1 January 2021 has its Thursday on 31 December 2020, day 366 of that year, and 365 /
    // 7 + 1 = 53.
    const JulianDay thursday = d - isoWeekday(d) + 4;
    return (nDoY(thursday) - 1) / 7 + 1;
}

JulianDay fDoW(JulianDay d) {
    return d == kEmptyDate ? kEmptyDate : d - isoWeekday(d) + 1;
}
JulianDay lDoW(JulianDay d) {
    return d == kEmptyDate ? kEmptyDate : d - isoWeekday(d) + 7;
}

std::string XCDOW(JulianDay d) {
    static constexpr const char* kNames[] = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                             "Freitag", "Samstag",  "Sonntag"};
    return d == kEmptyDate ? std::string() : kNames[isoWeekday(d) - 1];
}

JulianDay Cor2000(JulianDay d) {
    if (d == kEmptyDate) return kEmptyDate;
    const auto c = civil(d);
    // Later dates are moved by a single century, so 1800 becomes 1900 and not 2000.
    if (c.year >= 1980) return d;
    // 29 February of a year whose successor a century later is no leap year (1800, 1700)
    // becomes its month's last day, as moving a date by months does.
    const int day = c.month == 2 && c.day == 29 && !isLeap(c.year + 100) ? 28 : c.day;
    return xbase::julianDayFromCivil(c.year + 100, c.month, day);
}

JulianDay MakeDate(int year, int month, int day) {
    return xbase::isValidCivil(year, month, day) ? xbase::julianDayFromCivil(year, month, day)
                                                 : kEmptyDate;
}

DateTimeMs dateTimeOf(JulianDay d, std::int64_t secondsOfDay) {
    // Seconds past 86400 simply run on into the next day, which MakeDatTim relies on for hours
    // above 23.
    return d == kEmptyDate ? kEmptyDateTime : std::int64_t(d) * kMsPerDay + secondsOfDay * 1000;
}

JulianDay dateOf(DateTimeMs t) {
    return static_cast<JulianDay>(t / kMsPerDay);
}

DateTimeMs DandT2Dt(JulianDay d, std::string_view time) {
    int parts[3] = {0, 0, 0};
    int count = 0;
    std::size_t pos = 0;
    while (count < 3) {
        const auto colon = time.find(':', pos);
        // After the last colon the length npos - pos is longer than the rest, and substr cuts it
        // at the end of the text.
        const std::string_view piece = time.substr(pos, colon - pos);
        if (piece.empty() || piece.size() > 2 ||
            piece.find_first_not_of("0123456789") != std::string_view::npos) {
            return kEmptyDateTime;
        }
        parts[count++] = static_cast<int>(readNumber(piece));
        if (colon == std::string_view::npos) break;
        pos = colon + 1;
    }
    // Hours and minutes are required, so "17" is refused, while missing seconds stay 0.
    if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return kEmptyDateTime;
    return dateTimeOf(d, parts[0] * 3600 + parts[1] * 60 + parts[2]);
}

DateTimeMs MakeDatTim(JulianDay d, std::string_view time) {
    auto field = [&](std::size_t at) {
        // substr throws when its start lies past the end, hence the test; a missing field counts
        // as 0. "01:02:03" gives 3600 + 120 + 3 = 3723 seconds.
        return at < time.size() ? static_cast<std::int64_t>(readNumber(time.substr(at, 2))) : 0;
    };
    return dateTimeOf(d, 3600 * field(0) + 60 * field(3) + field(6));
}

DateTimeMs dateTimeFromUnix(std::int64_t seconds) {
    return dateTimeOf(kUnixEpoch, 0) + seconds * 1000;
}

DateTimeMs localDateTimeFromUnix(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    // std::tm counts years from 1900 and months from 0.
    return dateTimeOf(
        xbase::julianDayFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
        local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

}  // namespace portiva
