// The two reversible scramblings of passwords kept in tables and settings files.
//
// `pwencrypt` / `pwdecrypt` work on a 10-character field: the text loses its leading and
// trailing blanks and is padded with blanks or cut to 10 characters; for scrambling it is also
// upper-cased (Windows-1252). With a check value of 0 that text is the result. Otherwise the
// byte at position i (1 … 10) is shifted up (scrambling) or down (unscrambling), modulo 256, by
//
//     ((i + check value) mod M) + B     with  M = 7, B = 1   (an offset of 1 … 7),
//
// the mod taken non-negative and the check value's integer part used. These two constants are
// part of the stored format: passwords already scrambled read back only with them. Upper-cased
// Windows-1252 text ends at 0xF7, so a scrambled byte stays within 0x21 … 0xFE and is never a
// blank.
//
// `Pw_Encrypt64` pads or cuts the text to the length, combines the byte at position i (1 …) by
// exclusive-or with the low 8 bits of CRC_16(tag, start value i) and writes the bytes in
// Base64; `Pw_Decrypt64` reverses it and removes trailing blanks. The empty text stays empty.
// Nothing here keeps or reports a password. Stateless; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace portiva {

std::string pwencrypt(std::string_view password, double checkValue);
std::string pwdecrypt(std::string_view scrambled, double checkValue);

std::string Pw_Encrypt64(std::string_view text, int length, std::string_view tag);
std::string Pw_Decrypt64(std::string_view base64, std::string_view tag);

}  // namespace portiva
