// Numbers as hexadecimal and compact base-36 / base-34 codes, bits of characters, and numbers in
// little-endian byte buffers (the layouts of operating-system call arguments).
//
// Base-36 digits are "0".."9", "A".."Z"; base-34 digits are "1".."9", "A".."N", "P".."Z" (no zero
// and no letter O, so a code can be read aloud). The width of a code depends on how many decimal
// digits its number may have (table in the definition). Buffers are byte strings. Stateless;
// safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace portiva {

double HexToNum(std::string_view hex);
// The last `digits` (2, 4, 6 or 8) of the number's 8-digit upper-case hexadecimal form.
std::string NumToHex(double number, int digits);

// Code characters for a number of `decimalDigits` decimal digits (1..11); 0 outside.
int codeWidth(int decimalDigits);
std::string Base36Char(int decimalDigits, double number);
std::string Base34Char(int decimalDigits, double number);
double CharBase36(std::string_view code);
double CharBase34(std::string_view code);

std::string CharBitSet(std::string_view c, int bit);
std::string CharBitRes(std::string_view c, int bit);
bool CharBitTst(std::string_view c, int bit);

double Buf2DWord(std::string_view buffer);
double StrBuf2Num(std::string_view buffer);
std::string Num2Word(double number);
std::string Num2DWord(double number);
std::string DWord2StrBuf(double number);
std::string Point2StrBuf(double x, double y);
std::string Rect2StrBuf(double left, double top, double right, double bottom);
double Align2DWord(double size);
std::string Str2TChar(std::string_view text, int length);
std::string TChar2Str(std::string_view buffer);
double CastUINT(double number);
double CastUINT(std::string_view bytes);
double ToggleRGB(double colour);

// The path without one trailing separator ("\" or the native "/").
std::string RemBs(std::string_view path);

}  // namespace portiva
