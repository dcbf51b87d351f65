// Public header of the table engine.
//
// Quoting: a value turned into a literal of the expression language that reads back as
// exactly that value. This is the one way outside values enter expression texts, so that a
// value can never change what an expression does.
//
// Texts: runs of printable bytes in "…", '…' or […] (whichever delimiter the run lacks; a run
// holding all three is split), control bytes and DEL as CHR(n) (long repeats as
// REPLICATE(CHR(n), k)), joined with "+"; many pieces are grouped in balanced parentheses so
// that the nesting stays shallow. Bytes 0x80 to 0xFF stay as they are (Windows-1252 text).
// Numbers: the shortest text that reads back to the same double, padded to the value's
// decimals hint; negative numbers in parentheses. Integers read back as numbers of equal
// value. Currency as $n.nnnn, dates as {^yyyy-mm-dd} or {}, date-times as
// {^yyyy-mm-dd hh:mm:ss} (plus the milliseconds as a fraction of a second) or {:}, .T. .F.,
// .NULL. A number that is not finite, or a date outside the years 1 to 9999, has no literal:
// Error 11. Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>

#include "xbase/expr/value.h"

namespace xbase {

std::string quoteValue(const Value& value);
std::string quoteText(std::string_view bytes);

}  // namespace xbase
