/*
 * Converts between numbers and texts or bytes by way of a few shared helpers. The 32-bit forms go
 * through `toUint32`, which wraps, so negative numbers come out in two's complement. The base-36
 * and base-34 codes stay in doubles, because eleven decimal digits do not fit into 32 bits. No
 * function reports an error: an unusable width gives an empty text, and a number too large for its
 * field loses its upper digits.
 */
#include "runner/util/number_codes.h"

#include <cmath>

namespace portiva {
namespace {

constexpr std::string_view kBase36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kBase34 = "123456789ABCDEFGHIJKLMNPQRSTUVWXYZ";

// Decimal digits 1..11 -> code characters.
constexpr int kWidths[] = {1, 2, 2, 3, 4, 4, 5, 6, 6, 7, 8};

// Cuts the fraction towards zero and wraps modulo 2^32: -1 leaves the remainder -1, which becomes
// 4294967295. Converting a negative double straight to an unsigned type would be undefined.
std::uint32_t toUint32(double number) {
    const double whole = std::trunc(number);
    const double m = std::fmod(whole, 4294967296.0);
    return static_cast<std::uint32_t>(m < 0 ? m + 4294967296.0 : m);
}

std::string littleEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// Fills the code from the right, and places not reached keep the alphabet's zero digit. 999 in
// base 36 is 27 * 36 + 27, so "RR"; 36 in one place leaves only "0". The sign is dropped.
std::string encode(std::string_view alphabet, int width, double number) {
    if (width == 0) return {};
    const double base = static_cast<double>(alphabet.size());
    double rest = std::fabs(std::trunc(number));
    std::string code(static_cast<std::size_t>(width), alphabet[0]);
    for (int i = width - 1; i >= 0 && rest > 0; --i) {
        const double digit = std::fmod(rest, base);
        code[static_cast<std::size_t>(i)] = alphabet[static_cast<std::size_t>(digit)];
        rest = std::floor(rest / base);
    }
    return code;
}

// Characters outside the alphabet are skipped without moving the value on, so "lf-lr" reads like
// "LFLR". Small letters are raised first.
double decode(std::string_view alphabet, std::string_view code) {
    double value = 0;
    for (char c : code) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
        const auto digit = alphabet.find(c);
        if (digit == std::string_view::npos) continue;
        value = value * static_cast<double>(alphabet.size()) + static_cast<double>(digit);
    }
    return value;
}

// Looks at the first character only and returns just that one. A bit outside 0..7 leaves it
// unchanged, and an empty text stays empty.
std::string withBit(std::string_view c, int bit, bool set) {
    if (c.empty()) return {};
    auto b = static_cast<unsigned char>(c.front());
    if (bit >= 0 && bit < 8) {
        b = set ? static_cast<unsigned char>(b | (1u << bit))
                : static_cast<unsigned char>(b & ~(1u << bit));
    }
    return std::string(1, static_cast<char>(b));
}

}  // namespace

// Unlike `decode`, a foreign character counts as the digit 0 and still takes a place: "1g" is 1 *
// 16 + 0 = 16.
double HexToNum(std::string_view hex) {
    double value = 0;
    for (const char c : hex) {
        int digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        value = value * 16 + digit;
    }
    return value;
}

// Builds all eight digits and keeps the last ones, so upper digits are lost without notice: 300 is
// 0000012C and gives "2C" in two places.
std::string NumToHex(double number, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::uint32_t v = toUint32(number);
    std::string eight;
    for (int shift = 28; shift >= 0; shift -= 4)
        eight += kHex[(v >> shift) & 0xF];
    if (digits < 0) digits = 0;
    if (digits > 8) digits = 8;
    return eight.substr(static_cast<std::size_t>(8 - digits));
}

int codeWidth(int decimalDigits) {
    return decimalDigits >= 1 && decimalDigits <= 11 ? kWidths[decimalDigits - 1] : 0;
}

std::string Base36Char(int decimalDigits, double number) {
    return encode(kBase36, codeWidth(decimalDigits), number);
}

// The base-34 codes of the installation are one table step wider than the base-36 codes of
// the same digits (three digits give three characters: 999 is "1VE"); 11 digits stay at 8.
std::string Base34Char(int decimalDigits, double number) {
    // The digits must be checked before the step to the next width: 0 would otherwise find the
    // width for 1. The 11 needs its own case because the table has no entry for 12.
    if (codeWidth(decimalDigits) == 0) return {};
    return encode(kBase34, decimalDigits == 11 ? 8 : codeWidth(decimalDigits + 1), number);
}
double CharBase36(std::string_view code) {
    return decode(kBase36, code);
}
double CharBase34(std::string_view code) {
    return decode(kBase34, code);
}

std::string CharBitSet(std::string_view c, int bit) {
    return withBit(c, bit, true);
}
std::string CharBitRes(std::string_view c, int bit) {
    return withBit(c, bit, false);
}
bool CharBitTst(std::string_view c, int bit) {
    return !c.empty() && bit >= 0 && bit < 8 &&
           (static_cast<unsigned char>(c.front()) >> bit & 1u) != 0;
}

double Buf2DWord(std::string_view buffer) {
    return StrBuf2Num(buffer.substr(0, 4));
}

// Goes from the last byte, the most significant, to the first. Any length is taken, but a double
// holds whole numbers exactly only up to 2^53, so buffers of seven bytes and more may be rounded.
double StrBuf2Num(std::string_view buffer) {
    double value = 0;
    for (auto it = buffer.rbegin(); it != buffer.rend(); ++it) {
        value = value * 256 + static_cast<unsigned char>(*it);
    }
    return value;
}

std::string Num2Word(double number) {
    return littleEndian(toUint32(number) & 0xFFFF, 2);
}
std::string Num2DWord(double number) {
    return littleEndian(toUint32(number), 4);
}
std::string DWord2StrBuf(double number) {
    return littleEndian(toUint32(number), 4);
}
std::string Point2StrBuf(double x, double y) {
    return DWord2StrBuf(x) + DWord2StrBuf(y);
}
std::string Rect2StrBuf(double left, double top, double right, double bottom) {
    return Point2StrBuf(left, top) + Point2StrBuf(right, bottom);
}

// Rounds up to a multiple of four and keeps 16 bits: 5 gives 8, while 65533 gives 65536 and so 0.
double Align2DWord(double size) {
    return ((toUint32(size) + 3) & ~3u) & 0xFFFFu;
}

// NULs inside the text are dropped before the cut, so "a\0bc" fills three places with "abc". A
// text as long as the field or longer gets no closing NUL.
std::string Str2TChar(std::string_view text, int length) {
    if (length <= 0) return {};
    std::string out;
    for (const char c : text) {
        if (c != '\0') out += c;
    }
    out.resize(static_cast<std::size_t>(length), '\0');  // one NUL and more, or cut
    return out;
}

std::string TChar2Str(std::string_view buffer) {
    return std::string(buffer.substr(0, buffer.find('\0')));
}

double CastUINT(double number) {
    return toUint32(number);
}

// The zeros are added behind, at the most significant end, so a short buffer keeps its value: FF
// FF gives 65535.
double CastUINT(std::string_view bytes) {
    std::string four(bytes.substr(0, 4));
    four.resize(4, '\0');
    return StrBuf2Num(four);
}

// Swaps the lowest and the third byte and leaves the middle one: 0x112233 becomes 0x11 + 0x2200 +
// 0x330000 = 0x332211. The same call turns it back.
double ToggleRGB(double colour) {
    const std::uint32_t v = toUint32(colour);
    return (v >> 16) + (v & 0xFF00u) + ((v & 0xFFu) << 16);
}

// Takes off a single separator, so "/" alone becomes an empty text.
std::string RemBs(std::string_view path) {
    if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
    return std::string(path);
}

}  // namespace portiva
