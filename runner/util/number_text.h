// Numbers as texts and texts as numbers, the way the platform's own conversions do it.
//
// `strNumber` is the platform's STR(): the number rounded half away from zero, right-aligned in
// a field of the given width, fewer decimals when the whole part fits but the decimals do not,
// and the field filled with asterisks when not even the whole part fits. `readNumber` is VAL():
// leading blanks skipped, then sign, digits, the decimal point and an exponent as far as they
// form a number; no digits give 0. Stateless; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace portiva {

// Rounds half away from zero to the given decimals, tolerant of the binary representation
// (2.675 rounds to 2.68).
double roundHalfAway(double value, int decimals);

// The number rounded to the decimals, "." as decimal point, no blanks, no thousands separator.
std::string fixedText(double value, int decimals);

// The shortest plain decimal text that reads back as the number ("2.5", "7", "-0.125").
std::string plainNumberText(double value);

std::string strNumber(double value, int width = 10, int decimals = 0);

double readNumber(std::string_view text, char decimalPoint = '.');

// Zero-padded number text of the procedure library: see the definition for the steps.
std::string Num2Str(std::optional<double> number, std::optional<int> length = std::nullopt,
                    std::optional<int> decimals = std::nullopt);

// The whole part of the number at the start of the text; 0 for an empty text.
double IVal(std::string_view text);

}  // namespace portiva
