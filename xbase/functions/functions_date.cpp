// Built-in date and time functions. DATE(), TIME() and DATETIME() read the context's clock.
// Names of days and months are the platform's English ones (CDOW, CMONTH).
#include <string>

#include "xbase/base/error.h"
#include "xbase/expr/expr_format.h"
#include "xbase/functions/functions_internal.h"

namespace xbase::builtin {

namespace {

constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

// 0 = Sunday ... 6 = Saturday.
int weekdayIndex(std::int32_t jdn) {
    // Day 2451545 (1 January 2000) gives 2451546 % 7 = 6, a Saturday. The sum is widened first so
    // that the largest day number cannot overflow.
    return static_cast<int>((static_cast<std::int64_t>(jdn) + 1) % 7);
}

// Accepts date-times only, unlike dayArg: HOUR, MINUTE and SEC of a plain date raise the error.
std::int64_t msOfDayArg(const Args& a, std::size_t i, std::string_view fn) {
    if (i >= a.size() || a[i].type() != ValueType::DateTime) invalidArgument(fn);
    const std::int64_t ms = a[i].dateTimeMs();
    return ms - (ms / kMsPerDay) * kMsPerDay;
}

// A civil-date part (1 year, 2 month, 3 day) of a date or date-time; 0 for an empty one.
void civilPart(const Args& a, Value& out, std::string_view fn, int part) {
    const std::int32_t jdn = dayArg(a, 0, fn);
    // Day 0 stands for an empty date and must be caught before the calendar conversion, which
    // would turn it into a real year, month and day.
    if (jdn == 0) {
        out.setNumeric(0, 0);
        return;
    }
    const CivilDate c = civilFromJulianDay(jdn);
    out.setNumeric(part == 1 ? c.year : (part == 2 ? c.month : c.day), 0);
}

// The first day of the week holding `jdn`, weeks beginning on `firstDay` (1 = Sunday).
std::int32_t weekStart(std::int32_t jdn, int firstDay) {
    // Steps back 0 to 6 days. For a Wednesday (3) with weeks from Monday (2) it is (3 - 1 + 7) % 7
    // = 2; the added 7 keeps a Sunday from going negative, giving 6.
    return jdn - (weekdayIndex(jdn) - (firstDay - 1) + 7) % 7;
}

// The first day of week 1 of `year` under the rule (1 January's week, the first with four
// days, the first whole week).
std::int32_t firstWeekStart(int year, int rule, int firstDay) {
    // Each anchor is a January day that is sure to lie in week 1: the week holding the 4th has at
    // least four days in the year, and the week holding the 7th starts on the 1st or later.
    const int anchorDay = rule == 1 ? 1 : (rule == 2 ? 4 : 7);
    return weekStart(julianDayFromCivil(year, 1, anchorDay), firstDay);
}

// A date near New Year may belong to a week of the neighbouring year. Under rule 2 with weeks from
// Monday, week 1 of 2000 starts on 3 January, so 1 January 2000 is counted from 4 January 1999:
// 362 / 7 + 1 = week 52.
int weekNumber(std::int32_t jdn, int rule, int firstDay) {
    const int year = civilFromJulianDay(jdn).year;
    std::int32_t start = firstWeekStart(year, rule, firstDay);
    if (jdn < start) {
        start = firstWeekStart(year - 1, rule, firstDay);
    } else if (jdn >= firstWeekStart(year + 1, rule, firstDay)) {
        // Late December can already be in the next year's first week: under rule 1 with weeks from
        // Sunday, 31 December 1999 falls in the week that starts on 26 December and holds 1
        // January.
        return 1;
    }
    return (jdn - start) / 7 + 1;
}

void week(const Args& a, EvalContext& c, Value& o) {
    const std::int32_t jdn = dayArg(a, 0, "WEEK");
    std::int64_t rule = intArgOr(a, 1, 1, "WEEK");
    std::int64_t firstDay = intArgOr(a, 2, 1, "WEEK");
    // An omitted argument means 1, while an explicit 0 asks for the session's setting.
    if (rule == 0) rule = c.settings().firstWeek;
    if (firstDay == 0) firstDay = c.settings().firstDayOfWeek;
    // Checked after the settings are filled in, so these are covered too, and before the
    // empty-date test, so a bad rule is an error even for an empty date.
    if (rule < 1 || rule > 3 || firstDay < 1 || firstDay > 7) invalidArgument("WEEK");
    if (jdn == 0) return o.setNumeric(0, 0);
    o.setNumeric(weekNumber(jdn, static_cast<int>(rule), static_cast<int>(firstDay)), 0);
}

std::int32_t makeDate(const Args& a, std::size_t first, std::string_view fn) {
    const auto y = static_cast<int>(intArg(a, first, fn));
    const auto m = static_cast<int>(intArg(a, first + 1, fn));
    const auto d = static_cast<int>(intArg(a, first + 2, fn));
    // Rejects dates such as 30 February before they reach the day-number conversion.
    if (!isValidCivil(y, m, d)) invalidArgument(fn);
    return julianDayFromCivil(y, m, d);
}

void registerParts(FunctionRegistry& r) {
    addStrict(r, "YEAR", 1, 1,
              [](const Args& a, EvalContext&, Value& o) { civilPart(a, o, "YEAR", 1); });
    addStrict(r, "MONTH", 1, 1,
              [](const Args& a, EvalContext&, Value& o) { civilPart(a, o, "MONTH", 2); });
    addStrict(r, "DAY", 1, 1,
              [](const Args& a, EvalContext&, Value& o) { civilPart(a, o, "DAY", 3); });
    addStrict(r, "DOW", 1, 2, [](const Args& a, EvalContext& c, Value& o) {
        const std::int32_t jdn = dayArg(a, 0, "DOW");
        std::int64_t first = intArgOr(a, 1, 1, "DOW");
        if (first == 0) first = c.settings().firstDayOfWeek;
        if (first < 1 || first > 7) invalidArgument("DOW");
        if (jdn == 0) return o.setNumeric(0, 0);
        // With weeks from Monday (first = 2), Monday gives (1 - 1 + 7) % 7 + 1 = 1 and Sunday
        // gives (0 - 1 + 7) % 7 + 1 = 7.
        o.setNumeric(static_cast<double>((weekdayIndex(jdn) - (first - 1) + 7) % 7 + 1), 0);
    });
    addStrict(r, "CDOW", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        const std::int32_t jdn = dayArg(a, 0, "CDOW");
        // Without the test, day 0 would index the table as (0 + 1) % 7 and come out as Monday.
        o.setCharacter(jdn == 0 ? "" : kDayNames[weekdayIndex(jdn)]);
    });
    addStrict(r, "CMONTH", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        const std::int32_t jdn = dayArg(a, 0, "CMONTH");
        o.setCharacter(jdn == 0 ? "" : kMonthNames[civilFromJulianDay(jdn).month - 1]);
    });
    // The inner function outlives this call, so it copies its captures; the copied name is just a
    // pointer, which stays valid because string literals are passed. Example: 13:45:30 is
    // 49,530,000 ms, and MINUTE takes 49,530,000 / 60,000 = 825, then 825 % 60 = 45.
    auto timePart = [&r](const char* name, std::int64_t divisor, std::int64_t modulo) {
        addStrict(r, name, 1, 1, [=](const Args& a, EvalContext&, Value& o) {
            const std::int64_t ms = msOfDayArg(a, 0, name);
            o.setNumeric(static_cast<double>((ms / divisor) % modulo), 0);
        });
    };
    addStrict(r, "WEEK", 1, 3, week);
    timePart("HOUR", 3'600'000, 24);
    timePart("MINUTE", 60'000, 60);
    timePart("SEC", 1000, 60);
}

void registerClock(FunctionRegistry& r) {
    addStrict(r, "DATE", 0, 3, [](const Args& a, EvalContext& c, Value& o) {
        if (a.empty())
            return o.setDate(static_cast<std::int32_t>(c.now().dateTimeMs() / kMsPerDay));
        // The registered range 0 to 3 lets one or two arguments through, so they are refused here.
        if (a.size() != 3) invalidArgument("DATE");
        o.setDate(makeDate(a, 0, "DATE"));
    });
    addStrict(r, "DATETIME", 0, 6, [](const Args& a, EvalContext& c, Value& o) {
        if (a.empty()) {
            const std::int64_t ms = c.now().dateTimeMs();
            // Cuts the clock to whole seconds, as the form with arguments also yields.
            return o.setDateTime(ms - ms % 1000);
        }
        // The date parts come as a complete set; hour, minute and second may each be left off from
        // the right and count as 0.
        if (a.size() < 3) invalidArgument("DATETIME");
        const std::int64_t h = intArgOr(a, 3, 0, "DATETIME");
        const std::int64_t m = intArgOr(a, 4, 0, "DATETIME");
        const std::int64_t s = intArgOr(a, 5, 0, "DATETIME");
        if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) invalidArgument("DATETIME");
        o.setDateTime(makeDate(a, 0, "DATETIME") * kMsPerDay + ((h * 60 + m) * 60 + s) * 1000);
    });
    addStrict(r, "SECONDS", 0, 0, [](const Args&, EvalContext& c, Value& o) {
        o.setNumeric(static_cast<double>(c.now().dateTimeMs() % kMsPerDay) / 1000.0, 3);
    });
    addStrict(r, "TIME", 0, 1, [](const Args& a, EvalContext& c, Value& o) {
        const std::int64_t ms = c.now().dateTimeMs() % kMsPerDay;
        std::string& t = o.resetCharacter();
        appendTimeText(t, ms);
        // Only the presence of the argument matters, not its value or type, though a null one
        // makes the result null before this runs. Hundredths are cut, not rounded: 987 ms gives
        // ".98".
        if (!a.empty()) {
            const auto hundredths = static_cast<int>((ms % 1000) / 10);
            t.push_back('.');
            t.push_back(static_cast<char>('0' + hundredths / 10));
            t.push_back(static_cast<char>('0' + hundredths % 10));
        }
    });
}

// Form 2 gives the time alone, 1 and 3 give fixed layouts that ignore the session's settings, and
// any other number falls through to the session's format.
void ttoc(const Args& a, EvalContext& c, Value& o) {
    if (a[0].type() != ValueType::DateTime) invalidArgument("TTOC");
    const std::int64_t ms = a[0].dateTimeMs();
    const std::int64_t form = intArgOr(a, 1, 0, "TTOC");
    std::string& t = o.resetCharacter();
    const std::int64_t msOfDay = ms % kMsPerDay;
    const auto day = static_cast<std::int32_t>(ms / kMsPerDay);
    if (form == 2) return appendTimeText(t, msOfDay);
    if (form == 1 || form == 3) {
        if (ms == 0) {
            // Blanks keep the width of a filled value: 8 date digits plus 6 time digits for form
            // 1, and 10 + 1 + 8 characters for form 3.
            t.append(form == 1 ? 14 : 19, ' ');
            return;
        }
        std::string key;
        appendDateKey(key, day);
        std::string time;
        appendTimeText(time, msOfDay);
        // For 1 January 2000 at 13:45:30, form 1 gives 20000101134530 and form 3 gives
        // 2000-01-01T13:45:30.
        if (form == 1) {
            t.append(key);
            for (char ch : time) {
                if (ch != ':') t.push_back(ch);
            }
        } else {
            t.append(key, 0, 4).append("-").append(key, 4, 2).append("-").append(key, 6, 2);
            t.append("T").append(time);
        }
        return;
    }
    appendDateTimeText(t, ms, c.settings());
}

void registerConversions(FunctionRegistry& r) {
    addStrict(r, "DTOS", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        appendDateKey(o.resetCharacter(), dayArg(a, 0, "DTOS"));
    });
    addStrict(r, "DTOC", 1, 2, [](const Args& a, EvalContext& c, Value& o) {
        const std::int32_t jdn = dayArg(a, 0, "DTOC");
        // A second argument of 1 gives the same text as DTOS; other numbers leave the session's
        // format in force.
        if (a.size() > 1 && intArg(a, 1, "DTOC") == 1)
            return appendDateKey(o.resetCharacter(), jdn);
        appendDateText(o.resetCharacter(), jdn, c.settings());
    });
    addStrict(r, "CTOD", 1, 1, [](const Args& a, EvalContext& c, Value& o) {
        o.setDate(parseDateText(textArg(a, 0, "CTOD"), c.settings()));
    });
    // CTOT: a date in the session's format, then optionally hh:mm[:ss]; empty when invalid.
    addStrict(r, "CTOT", 1, 1, [](const Args& a, EvalContext& c, Value& o) {
        const std::string_view s = textArg(a, 0, "CTOT");
        // Leading blanks are skipped first, so the match is the separator after the date. Without
        // a separator the position is npos, and substr then takes the whole text as the date.
        const std::size_t blank = s.find_first_of(" T", s.find_first_not_of(' '));
        const std::int32_t day = parseDateText(s.substr(0, blank), c.settings());
        std::int64_t ms = 0;
        if (day != 0 && blank != std::string_view::npos) {
            int parts[3] = {0, 0, 0};
            int n = 0;
            for (std::size_t i = blank + 1; i < s.size() && n < 3; ++i) {
                if (s[i] >= '0' && s[i] <= '9') {
                    parts[n] = parts[n] * 10 + (s[i] - '0');
                    // Stopping above 99 also keeps a long run of digits from overflowing the int.
                    if (parts[n] > 99) return o.setDateTime(0);
                } else if (s[i] == ':') {
                    // A third colon makes n 3 and ends the loop, which keeps the index inside the
                    // three parts.
                    ++n;
                } else if (s[i] != ' ') {
                    break;
                }
            }
            if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return o.setDateTime(0);
            // Minutes and seconds not given are still 0: 09:05 gives (9 * 60 + 5) * 60 * 1000 =
            // 32,700,000.
            ms = ((parts[0] * 60LL + parts[1]) * 60 + parts[2]) * 1000;
        }
        o.setDateTime(day == 0 ? 0 : day * kMsPerDay + ms);
    });
    addStrict(r, "DTOT", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        // The result is midnight of that day, and an empty date stays empty because 0 times
        // anything is 0. A date-time is accepted too and loses its time.
        o.setDateTime(static_cast<std::int64_t>(dayArg(a, 0, "DTOT")) * kMsPerDay);
    });
    addStrict(r, "TTOD", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        // dayArg alone would also let a plain date through.
        if (a[0].type() != ValueType::DateTime) invalidArgument("TTOD");
        o.setDate(dayArg(a, 0, "TTOD"));
    });
    addStrict(r, "TTOC", 1, 2, ttoc);
    addStrict(r, "GOMONTH", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        const std::int32_t jdn = dayArg(a, 0, "GOMONTH");
        const std::int64_t months = intArg(a, 1, "GOMONTH");
        if (jdn == 0) return o.setDate(0);
        const CivilDate c = civilFromJulianDay(jdn);
        // Counting months from year 0 carries over year ends in both directions: January 2000 less
        // one month is 24000 - 1 = 23999, which splits into year 1999 and month 11 + 1 = 12. The
        // 64-bit sum has room for the largest month count intArg can return.
        const std::int64_t index = static_cast<std::int64_t>(c.year) * 12 + (c.month - 1) + months;
        const auto year = static_cast<int>(index / 12);
        const auto month = static_cast<int>(index % 12) + 1;
        int day = c.day;
        // Falls back to the last day of a shorter month: 31 January 2000 plus one month tries 31
        // and 30, then settles on 29 February. No month is shorter than 28 days, so the search
        // ends there.
        while (day > 28 && !isValidCivil(year, month, day))
            --day;
        // Still invalid at this point means that the shift has left the supported years.
        if (!isValidCivil(year, month, day)) invalidArgument("GOMONTH");
        o.setDate(julianDayFromCivil(year, month, day));
    });
}

}  // namespace

// The three groups register distinct names, so their order does not matter.
void registerDateFunctions(FunctionRegistry& r) {
    registerParts(r);
    registerClock(r);
    registerConversions(r);
}

}  // namespace xbase::builtin
