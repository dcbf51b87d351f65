// Barcode encoders: the value of a barcode element becomes a width pattern.
//
// A pattern is a text of the digits "1" to "4", one digit per element, starting with a bar and
// alternating bar, space, bar. For Interleaved 2 of 5 and Code 39 "1" is a narrow and "2" a wide
// element; for EAN-8 and EAN-13 a digit is a width in modules. The encoders know nothing of
// devices or units: the painter turns each digit into pixels and draws the bars. No
// human-readable text is produced. Values are single-byte texts (the template's code page);
// only the ASCII digits and the Code 39 characters mean anything to an encoder.
// Stateless and without any dependency beyond the standard library; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace plenvo {

// Exactly n digits: the first n digits "0"–"9" of the text, every other character passed over,
// then "0" put in front until there are n. Empty when n <= 0.
std::string DigitsOnly(std::string_view text, int n);

// Modulo-10 check digit: the rightmost digit weighs 3, the next 1, and so on alternately; the
// check digit is (10 - sum mod 10) mod 10. Characters other than digits count as 0.
char CheckDigit(std::string_view digits);

// The n digits an Interleaved 2 of 5, EAN-8 or EAN-13 symbol carries: with check, the first
// n - 1 digits of the value followed by their check digit; without, the first n digits unchanged
// (a check digit in the value is neither verified nor replaced).
std::string PrepareDigits(int n, bool check, std::string_view value);

// n digits as n div 2 pairs (an odd last digit is not encoded) between start and stop.
std::string EncodeInterleaved25(int n, bool check, std::string_view value);

// Always 8 and 13 digits, whatever count is given.
std::string EncodeEan8(int n, bool check, std::string_view value);
std::string EncodeEan13(int n, bool check, std::string_view value);

// The first min(n, length) characters of the upper-cased value between the start and stop
// characters; characters outside the 43 of Code 39 produce nothing but count towards n. The
// symbol carries no check character: the barcode dialog's symbol length assumes none, so the
// check flag changes nothing here.
std::string EncodeCode39(int n, bool check, std::string_view value);

}  // namespace plenvo
