// Public header of the table engine.
//
// Text forms of values: numbers as STR writes them, dates in the session's date format, and
// the display text of any value as the `?` command shows it.
//
// Numbers are rounded on their decimal form with 15 significant digits, halves away from zero,
// so that 2.675 rounds to 2.68 as a user reading "2.675" expects, whatever its binary form.
// All functions are pure; the settings they take are borrowed for the call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xbase/expr/eval_context.h"
#include "xbase/expr/value.h"

namespace xbase {

// `x` rounded to `decimals` places (negative: tens, hundreds, ...), halves away from zero.
double roundHalfAway(double x, int decimals);

// `x` rounded to `decimals` places (0 to 18) in fixed notation: "-12.50". `point` is the
// decimal point written. No blanks; "0" rather than "-0".
void appendFixed(std::string& out, double x, int decimals, char point = '.');
std::string fixedText(double x, int decimals, char point = '.');

// STR(x, width, decimals): right-aligned in `width`; when it does not fit, a number below one
// loses its leading zero (".50"), then decimals are dropped one by one; when the whole number
// does not fit, `width` asterisks.
void appendStr(std::string& out, double x, int width = 10, int decimals = 0, char point = '.');
std::string strText(double x, int width = 10, int decimals = 0, char point = '.');

// The decimals a numeric value shows: its hint, else the session's decimals.
int displayDecimals(const Value& v, const EvalSettings& settings);

// DTOC: a date in the session's date format ("31.01.2024"); the empty date as blanks and
// separators ("  .  .    ").
void appendDateText(std::string& out, std::int32_t julianDay, const EvalSettings& settings);
// DTOS: "YYYYMMDD"; eight blanks for the empty date.
void appendDateKey(std::string& out, std::int32_t julianDay);
// "hh:mm:ss" of a time of day in milliseconds.
void appendTimeText(std::string& out, std::int64_t msOfDay);
// TTOC: date text, blank, time text; blanks for the empty date-time.
void appendDateTimeText(std::string& out, std::int64_t ms, const EvalSettings& settings);

// CTOD: a date read in the session's date format; the empty date (0) for a text that is
// blank or not a real date. Two-digit years below 80 belong to the 2000s, others to the 1900s.
std::int32_t parseDateText(std::string_view text, const EvalSettings& settings);

// The text the `?` command shows: texts as they are, numbers with their decimals (or the
// session's), integers without decimals, currency with four, dates and date-times in the date
// format, .T. / .F., .NULL.
void appendDisplayText(std::string& out, const Value& v, const EvalSettings& settings);
std::string displayText(const Value& v, const EvalSettings& settings);

}  // namespace xbase
