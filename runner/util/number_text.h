// Numbers as texts and texts as numbers, the way the platform's own conversions do it.
//
// Fixed texts and STR() come from the expression engine (xbase/expr_format.h: `fixedText`,
// `strText`), so that a number reads the same in a filter and in a procedure. `readNumber` is
// VAL() with a decimal point of the caller's choice: leading blanks skipped, then sign, digits,
// the point and an exponent as far as they form a number; no digits give 0. Stateless; safe
// from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace portiva {

// The shortest plain decimal text that reads back as the number ("2.5", "7", "-0.125").
std::string plainNumberText(double value);

double readNumber(std::string_view text, char decimalPoint = '.');

// Zero-padded number text of the procedure library: see the definition for the steps.
std::string Num2Str(std::optional<double> number, std::optional<int> length = std::nullopt,
                    std::optional<int> decimals = std::nullopt);

// The whole part of the number at the start of the text; 0 for an empty text.
double IVal(std::string_view text);

}  // namespace portiva
