// Texts for barcodes on labels: the EAN-13 check digit, the character texts that barcode fonts
// turn into Interleaved 2 of 5 and Code 39 bars, and the three-character month code.
//
// `EanChkSum` takes a complete 13-digit EAN and ignores its last position: a number is written
// with 13 digits and leading zeros (`Num2Str`), a text whose first character is a blank gets
// "0" there and is cut to 13 characters. Positions 1 to 12 must be digits, else −1; the sum
// weighs odd positions 1 and even positions 3, the check digit is (10 − sum mod 10) mod 10.
//
// `Bar2of5` writes the integer part of the number's absolute value (its lowest 10 digits) with
// leading zeros to the length (its own digit count when no length or one below 1 is given,
// never fewer digits than it has), raised to an even length; each digit pair q becomes one
// byte of the font (q + 100 for 0–26 and 30–32, 133, 228, 229 for 27, 28, 29, q itself from 33
// on), framed by a blank, the start byte 139, ..., the stop byte 155 and a blank.
//
// `Num2Char39` writes the integer part of the number's absolute value in base 40 with the
// fewest characters that hold that many decimal digits (1 … 12 digits → 1, 2, 2, 3, 4, 4, 5, 5,
// 6, 7, 7, 8 characters; higher places are dropped); digits 0–39 are "0"–"9", "A"–"Z", ".",
// "/", "+", "%". Another digit count gives the empty text. `Back2Num39` reads such a text back,
// in either case, skipping every other character.
//
// `edatcnv` gives the month's first digit, the year's last digit and the month's second digit
// (15 March 2024 → "043"); the empty date gives three blanks. Texts are Windows-1252 bytes.
// Stateless; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runner/util/calendar.h"

namespace portiva {

int EanChkSum(double ean);
int EanChkSum(std::string_view ean);

std::string Bar2of5(double number, std::optional<int> length = std::nullopt);

std::string edatcnv(JulianDay date);

std::string Num2Char39(int digits, double number);
double Back2Num39(std::string_view text);

}  // namespace portiva
