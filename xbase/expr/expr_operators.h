// The operators of the expression language on values: comparison, arithmetic, text joining.
//
// Each operator writes its result into `out` (which may hold an earlier result; text buffers
// are reused). A null operand gives null. Operands of types the operator does not take throw
// `Error(err::kTypeMismatch)`; a zero divisor `Error(err::kDivisionByZero)`; a result outside
// the numbers `Error(err::kNumericOverflow)`.
//
// Numbers: numeric, integer and currency mix; a currency operand makes + - * currency, and /
// when the dividend is currency; otherwise the result is numeric. Numeric results carry a decimals hint for display: the
// larger of the operands' for + - %, their sum for *, none for / and ^.
// Dates: date + n, n + date, date - n (days), date - date (days); date-times likewise in
// seconds. Texts: a + b joins, a - b joins with a's trailing blanks moved to the end.
// Stateless; safe from any thread.
#pragma once

#include <string_view>

#include "xbase/expr/value.h"

namespace xbase {

// Compares texts by character code. The shorter text counts as padded with blanks; with
// `exact` false a left text longer than the right one is first cut to the right one's length,
// so that "ABC" compares equal to "AB" but "AB" not to "ABC".
int compareText(std::string_view left, std::string_view right, bool exact) noexcept;

// -1, 0 or 1. Texts as above; numbers by value; dates and date-times on one time line;
// .F. before .T. Neither may be null; other mixtures throw Error 9.
int compareValues(const Value& left, const Value& right, bool exact);

// Whether the types compare at all (texts with texts, numbers with numbers, ...).
bool comparable(const Value& left, const Value& right) noexcept;

void addValues(const Value& left, const Value& right, Value& out);
void subtractValues(const Value& left, const Value& right, Value& out);
void multiplyValues(const Value& left, const Value& right, Value& out);
void divideValues(const Value& left, const Value& right, Value& out);
// The remainder with the sign of the divisor, as MOD() and % give it.
void moduloValues(const Value& left, const Value& right, Value& out);
void powerValues(const Value& left, const Value& right, Value& out);
void negateValue(const Value& operand, Value& out);

// Whether `needle` occurs in `haystack` ($). An empty needle occurs nowhere.
bool containsText(std::string_view needle, std::string_view haystack) noexcept;

// Error 9 naming the operator, for callers that check types themselves.
[[noreturn]] void throwTypeMismatch(std::string_view what);

}  // namespace xbase
