// Values as the tool prints and reads them.
//
// Printing: texts as they are (field values of C fields without trailing blanks), numbers
// with their decimals, dates as YYYY-MM-DD, date-times as YYYY-MM-DD hh:mm:ss, logicals as
// T/F, null as .NULL.; tabs, line breaks and backslashes escaped so that one record stays
// one line. Reading: a command-line value typed by the field it goes into. Stateless.
#pragma once

#include <string>
#include <string_view>

#include "xbase/table/table_structure.h"
#include "xbase/expr/value.h"

namespace xbase::tool {

// The value in the tool's text form (bytes still in the table's code page).
std::string formatValue(const Value& v, int defaultDecimals);
// A field's value: C fields lose their trailing blanks.
std::string formatField(const Field& f, const Value& v);
// Escapes tab, CR, LF and backslash.
std::string escapeLine(std::string_view s);
// The value for field f from text (already in the table's code page). Error 9 when the text
// is not a value of the field's type. ".NULL." gives null.
Value parseFieldValue(const Field& f, std::string_view text);

}  // namespace xbase::tool
