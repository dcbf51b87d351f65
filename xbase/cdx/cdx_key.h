// Index keys: the bytes a key expression's value becomes in a compound index.
//
// A tag's keys are fixed-length byte strings compared as unsigned bytes (MACHINE collation),
// equal keys ordered by record number. The key type follows from the value the key
// expression yields:
//
// | type      | length | bytes                                                            |
// |-----------|--------|------------------------------------------------------------------|
// | character | ≤ 240  | the text in the table's code page, right-padded with blanks      |
// | numeric   | 8      | IEEE double big-endian; ≥ 0: sign bit flipped, < 0: all inverted |
// | date      | 8      | the Julian day number as a double, encoded as numeric (empty: 0) |
// | date-time | 8      | Julian day plus fraction of the day, encoded as numeric          |
// | integer   | 4      | BE u32 of the value + 0x80000000 (the sign bit flipped)          |
// | logical   | 1      | `T` or `F`                                                       |
//
// Integer keys are the keys of Integer (I) values. A tag whose header says 8 bytes for an
// Integer expression (or 4 for another number) is read and kept in the form its length gives.
//
// A tag that can hold NULL (tag option 0x02, set when the key expression yields NULL on a
// record whose nullable fields are all NULL) has one more byte in front of every key:
// | off | size    | meaning                                                           |
// |-----|---------|-------------------------------------------------------------------|
// | 0   | 1       | 0x80 a value follows, 0x00 NULL                                   |
// | 1   | len − 1 | the value's key as above; NULL: all 0x00                          |
// so C(50) gives a key of 51 bytes, an 8-byte numeric 9 and an Integer 5; NULL sorts first.
//
// The trail byte (what pads a key and is compressed away at the end of leaf keys) is a
// blank for character keys and 0x00 for every other type. Stateless.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "xbase/expr/value.h"

namespace xbase {

enum class CdxKeyType : char {
    Character = 'C',
    Numeric = 'N',
    Date = 'D',
    DateTime = 'T',
    Logical = 'L',
    Integer = 'I'
};

inline constexpr std::size_t kCdxMaxKeyLength = 240;

inline constexpr char kCdxValueMark = '\x80';  // first byte of a value's key in a nullable tag

struct CdxKeyFormat {
    CdxKeyType type = CdxKeyType::Character;
    std::size_t length = 0;  // the whole key, the null marker included
    bool nullable = false;
    char trail() const { return type == CdxKeyType::Character ? ' ' : '\0'; }
    // The bytes of the value itself, after the null marker.
    std::size_t valueLength() const { return length - (nullable ? 1 : 0); }
};

// The key type and length a value of the key expression calls for (Error 9 for null or
// unsupported values, Error 11 for texts longer than 240 bytes).
CdxKeyFormat cdxFormatFor(const Value& v);

// Writes the key of v into out (resized to format.length). Character values are cut or
// padded; a value of another type than the format's gives Error 9, and so does NULL for a
// format that is not nullable.
void cdxEncodeKey(const CdxKeyFormat& format, const Value& v, std::string& out);

// The key bytes of a double in sortable form (8 bytes).
void cdxEncodeDouble(double d, char* out);
double cdxDecodeDouble(const char* in);

// The key a search value stands for: characters are not padded (a prefix), other types give
// their full key. Error 9 when the type does not match the tag's.
std::string cdxSearchKey(const CdxKeyFormat& format, const Value& v);

// A readable form of a key, for tools and messages: the text without its padding, numbers
// as "%.15g", dates as YYYYMMDD, ".NULL." for the NULL key of a nullable tag.
std::string cdxKeyText(const CdxKeyFormat& format, std::string_view key);

}  // namespace xbase
