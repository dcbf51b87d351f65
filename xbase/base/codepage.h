// Public header of the table engine.
//
// Windows-1252, the code page of the installation's tables, settings files and templates.
//
// The table engine and the runner work on byte strings in this code page; the designer works
// in Unicode and converts at its edges. Both use this one table, so that a byte means the same
// character everywhere. The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the control characters of the same value, as Windows itself does.
// Stateless; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

// The Unicode code point of a Windows-1252 byte.
char32_t cp1252ToUnicode(std::uint8_t byte);

// The Windows-1252 byte of a code point, or -1 when the code page has no such character.
int unicodeToCp1252(char32_t codePoint);

// Whole strings between Windows-1252 bytes and UTF-8. Characters without a byte become '?'.
std::string cp1252ToUtf8(std::string_view bytes);
std::string utf8ToCp1252(std::string_view utf8);

// Upper and lower case of a Windows-1252 letter, as UPPER() and LOWER() map them; every other
// byte is returned unchanged (ß and the ordinal marks have no other case).
std::uint8_t upper1252(std::uint8_t c);
std::uint8_t lower1252(std::uint8_t c);

}  // namespace xbase
