// Dates as texts: the fixed layouts of the procedure library, the layout codes shared by
// `DateString` (writing) and `Parse_Date` (reading), the texts of the four date formats, and
// the choice of the date format from the regional short date pattern.
//
// Layout codes are compared exactly, in upper case: eight-digit codes ("CCYYMMDD", also written
// "YYYYMMDD" for writing), six-digit codes ("YYMMDD", "DDMMYY", "MMDDYY"), "YYDDD" (year and
// day of the year) and the separated codes with ".", "/" or "-" ("DD.MM.CCYY", "YY-MM-DD", ...).
// A two-digit year read below 80 belongs to the 2000s, 80 and above to the 1900s. Stateless.
#pragma once

#include <string>
#include <string_view>

#include "runner/util/calendar.h"
#include "xbase/expr/eval_context.h"

namespace portiva {

std::string DTOC4(JulianDay d);  // dd.mm.yyyy
std::string DTOC2(JulianDay d);  // dd.mm.yy
std::string ISO_Date(JulianDay d);
std::string ISO_Date_Time(DateTimeMs t);

// The date in one of the four date formats, four-digit year ("05.03.2014", "03/05/2014");
// blanks in place of the digits for the empty date. Formats other than the four read as German.
std::string formatDate(JulianDay d, xbase::DateFormat format);
// The date-time likewise, with the 24-hour time and seconds ("05.03.2014 17:04:09").
std::string formatDateTime(DateTimeMs t, xbase::DateFormat format);
// A text in the date format: day, month and year as numbers in the format's order, any
// separator between them; the empty date when they form no date.
JulianDay readDate(std::string_view text, xbase::DateFormat format);

std::string DateString(JulianDay d, std::string_view code, xbase::DateFormat current);
JulianDay Parse_Date(std::string_view text, std::string_view code, xbase::DateFormat current);

// The name of the date format ("GERMAN", "DMY", "AMERICAN", "ITALIAN") that a regional short
// date pattern such as "dd.MM.yyyy" chooses.
std::string dateFormatForPattern(std::string_view shortDatePattern);

}  // namespace portiva
