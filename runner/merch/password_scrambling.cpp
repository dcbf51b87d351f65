/*
 * Scrambles passwords for storage and restores them, in two independent formats. The first brings
 * text to a fixed field and shifts each byte by an amount that depends on its position and a check
 * value; both directions share one routine and differ only in sign. The second masks bytes with
 * checksums of a tag and wraps them in Base64. Reading back needs the same check value or tag as
 * writing.
 */
#include "runner/merch/password_scrambling.h"

#include <cmath>
#include <cstdint>

#include "runner/util/base64.h"
#include "runner/util/byte_text.h"
#include "runner/util/checksums.h"
#include "xbase/base/codepage.h"

namespace portiva {
namespace {

constexpr int kFieldLength = 10;
constexpr long long kModulus = 7;  // M
constexpr long long kBase = 1;     // B

std::string passwordField(std::string_view text) {
    return fitted(trimView(text), kFieldLength);
}

// Shifts every byte by its position's offset, up (+1) or down (-1).
std::string shift(std::string field, double checkValue, int direction) {
    if (!std::isfinite(checkValue)) checkValue = 0;
    // Keeps the value in a range where the cast and the addition below cannot overflow.
    const auto check = static_cast<long long>(std::fmod(std::trunc(checkValue), 1e15));
    for (std::size_t i = 0; i < field.size(); ++i) {
        const long long position = static_cast<long long>(i) + 1;
        // In C++ the remainder of a negative number is negative, hence the second step: position 1
        // with check value -5 gives -4, then 3, and an offset of 4.
        const long long offset = ((position + check) % kModulus + kModulus) % kModulus + kBase;
        const auto byte = static_cast<std::uint8_t>(field[i]);
        field[i] = static_cast<char>(static_cast<std::uint8_t>(byte + direction * offset));
    }
    return field;
}

// The mask depends on position and tag but not on the bytes, so applying it twice restores them;
// both directions call this.
std::string crcMask(std::string bytes, std::string_view tag) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto start = static_cast<std::uint16_t>(i + 1);
        bytes[i] =
            static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ (CRC_16(tag, start) & 0xFF));
    }
    return bytes;
}

}  // namespace

std::string pwencrypt(std::string_view password, double checkValue) {
    std::string field = passwordField(password);
    for (char& c : field)
        c = static_cast<char>(xbase::upper1252(static_cast<std::uint8_t>(c)));
    // Only an exact 0 skips the shift. A value of 0.5 is cut to 0 inside but still shifts by
    // position.
    return checkValue == 0 ? field : shift(std::move(field), checkValue, +1);
}

// The result keeps its padding to 10 characters and its capitals.
std::string pwdecrypt(std::string_view scrambled, double checkValue) {
    std::string field = passwordField(scrambled);
    return checkValue == 0 ? field : shift(std::move(field), checkValue, -1);
}

std::string Pw_Encrypt64(std::string_view text, int length, std::string_view tag) {
    if (text.empty()) return {};
    return toBase64(crcMask(fitted(text, static_cast<std::size_t>(std::max(length, 0))), tag));
}

std::string Pw_Decrypt64(std::string_view base64, std::string_view tag) {
    if (base64.empty()) return {};
    std::string text = crcMask(fromBase64(base64), tag);
    // For text of blanks alone the search gives npos, and npos + 1 is 0, so everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace portiva
