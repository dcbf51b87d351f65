// Calendar functions of the procedure library on the engine's date values.
//
// A date is a Julian day number (`xbase::Value::julianDay`, 0 = the empty date); a date-time
// counts milliseconds from the start of Julian day 0 (0 = the empty date-time), with a
// resolution of one second in everything here. Weeks begin on Monday and week 1 is the first
// week with at least four days of the new year (ISO 8601), as the runner's environment sets.
// Every function gives the empty date for the empty date. Stateless; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace portiva {

using JulianDay = std::int32_t;
using DateTimeMs = std::int64_t;

inline constexpr JulianDay kEmptyDate = 0;
inline constexpr DateTimeMs kEmptyDateTime = 0;

JulianDay fDoY(JulianDay d);
JulianDay lDoY(JulianDay d);
JulianDay fDoM(JulianDay d);
JulianDay lDoM(JulianDay d);
int nDoY(JulianDay d);  // 0 for the empty date
int WoD(JulianDay d);   // 0 for the empty date
JulianDay fDoW(JulianDay d);
JulianDay lDoW(JulianDay d);
// 1 = Monday ... 7 = Sunday.
int isoWeekday(JulianDay d);

// The German name of the weekday; empty for the empty date.
std::string XCDOW(JulianDay d);

// A year before 1980 moved 100 years on (two-digit years typed as 19xx meant 20xx).
JulianDay Cor2000(JulianDay d);

// The date, or the empty date when it does not exist.
JulianDay MakeDate(int year, int month, int day);

// Date and time text "hh:mm" or "hh:mm:ss"; the empty date-time for the empty date or a time
// that does not exist.
DateTimeMs DandT2Dt(JulianDay d, std::string_view time);
// Midnight of the date plus 3600 x hours + 60 x minutes + seconds from positions 1-2, 4-5, 7-8.
DateTimeMs MakeDatTim(JulianDay d, std::string_view time);

DateTimeMs dateTimeOf(JulianDay d, std::int64_t secondsOfDay);
JulianDay dateOf(DateTimeMs t);

// Seconds since 1970-01-01 00:00:00 as a date-time of the same calendar reading (no zone).
DateTimeMs dateTimeFromUnix(std::int64_t seconds);
// The local calendar reading of a moment.
DateTimeMs localDateTimeFromUnix(std::int64_t seconds);

}  // namespace portiva
