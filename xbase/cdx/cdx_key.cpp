/*
 * Turns values into index key bytes whose unsigned byte order is the order of the values, and
 * turns such bytes back into text. A format comes first: cdxFormatFor derives it from a sample
 * value, and the encoding and text functions then depend on it. Stored keys go through
 * cdxEncodeKey to encodeValue, and search keys take the same path except for character values,
 * which stay unpadded. Nothing is kept between calls, and a value that does not suit the format
 * ends in a type mismatch error.
 */
#include "xbase/cdx/cdx_key.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "xbase/base/error.h"

namespace xbase {

namespace {

// Being noreturn, it can end a switch case or a function without a return after it.
[[noreturn]] void mismatch() {
    throw Error(err::kTypeMismatch, "Datentyp passt nicht zum Indexschlüssel");
}

double dateTimeDays(const Value& v) {
    return double(v.dateTimeMs()) / double(kMsPerDay);
}

// Flipping the top bit moves negative numbers below positive ones in unsigned order: -1 becomes
// 7FFFFFFF, 0 becomes 80000000 and 1 becomes 80000001.
constexpr std::uint32_t kIntegerKeyBias = 0x80000000u;

// A whole number in the 32-bit range (a search value may be any number: cut to it).
std::int32_t integerOf(const Value& v) {
    if (v.type() == ValueType::Integer)
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(v.integer(), INT32_MIN, INT32_MAX));
    // Fractions go down, not towards zero: 2.7 gives 2 and -2.5 gives -3.
    const double d = std::floor(v.asDouble());
    // Written as a negation so that NaN lands here as well. The range must be settled before the
    // cast, which is undefined for a double outside it.
    if (!(d > double(INT32_MIN))) return INT32_MIN;
    if (d >= double(INT32_MAX)) return INT32_MAX;
    return static_cast<std::int32_t>(d);
}

// The key of a value that is not NULL, length bytes at out.
void encodeValue(CdxKeyType type, std::size_t length, const Value& v, char* out) {
    switch (type) {
        case CdxKeyType::Character: {
            if (!v.isCharacter()) mismatch();
            const std::size_t n = std::min(v.text().size(), length);
            std::memcpy(out, v.text().data(), n);
            std::memset(out + n, ' ', length - n);
            return;
        }
        case CdxKeyType::Numeric:
            // The length is checked because cdxEncodeDouble writes 8 bytes whatever the format
            // says. Whole numbers are encoded as doubles here when the tag has 8-byte keys.
            if (!v.isNumber() || length != 8) mismatch();
            return cdxEncodeDouble(v.asDouble(), out);
        case CdxKeyType::Integer: {
            if (!v.isNumber() || length != 4) mismatch();
            const std::uint32_t biased = static_cast<std::uint32_t>(integerOf(v)) ^ kIntegerKeyBias;
            // Highest byte first, so that a bytewise comparison meets the most significant part
            // first.
            for (int i = 3; i >= 0; --i)
                out[3 - i] = static_cast<char>((biased >> (8 * i)) & 0xFF);
            return;
        }
        case CdxKeyType::Date:
            if (v.type() != ValueType::Date) mismatch();
            return cdxEncodeDouble(double(v.julianDay()), out);
        case CdxKeyType::DateTime:
            if (v.type() == ValueType::DateTime) return cdxEncodeDouble(dateTimeDays(v), out);
            // A plain date counts as its day number with no fraction, so it can be used with a
            // date-time tag.
            if (v.type() == ValueType::Date) return cdxEncodeDouble(double(v.julianDay()), out);
            mismatch();
        case CdxKeyType::Logical:
            if (!v.isLogical()) mismatch();
            out[0] = v.logical() ? 'T' : 'F';
            return;
    }
}

}  // namespace

// The length of a character key is that of this very text, so the sample must have the full width
// of the expression. nullable stays false; a caller that needs the marker has to set it and add
// its byte to length.
CdxKeyFormat cdxFormatFor(const Value& v) {
    switch (v.type()) {
        case ValueType::Character:
            if (v.text().size() > kCdxMaxKeyLength)
                throw Error(err::kInvalidArgument, "Indexschlüssel ist länger als 240 Zeichen");
            if (v.text().empty())
                throw Error(err::kInvalidArgument, "Indexschlüssel hat die Länge 0");
            return {CdxKeyType::Character, v.text().size()};
        case ValueType::Integer:
            return {CdxKeyType::Integer, 4};
        case ValueType::Numeric:
        case ValueType::Currency:
            return {CdxKeyType::Numeric, 8};
        case ValueType::Date:
            return {CdxKeyType::Date, 8};
        case ValueType::DateTime:
            return {CdxKeyType::DateTime, 8};
        case ValueType::Logical:
            return {CdxKeyType::Logical, 1};
        case ValueType::Null:
            break;
    }
    mismatch();
}

// Negative numbers are inverted whole so that larger magnitudes sort lower, while the others only
// get the top bit set. For example 1.0 starts with BF F0 and -1.0 with 40 0F.
void cdxEncodeDouble(double d, char* out) {
    if (d == 0.0) d = 0.0;  // -0 sorts as +0
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    if (std::signbit(d))
        bits = ~bits;
    else
        bits |= 0x8000000000000000ULL;
    for (int i = 7; i >= 0; --i, bits >>= 8)
        out[i] = static_cast<char>(bits & 0xFF);
}

double cdxDecodeDouble(const char* in) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | static_cast<unsigned char>(in[i]);
    // After encoding, a set top bit means zero or more, the reverse of its meaning in a plain
    // double.
    if (bits & 0x8000000000000000ULL)
        bits &= ~0x8000000000000000ULL;
    else
        bits = ~bits;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void cdxEncodeKey(const CdxKeyFormat& format, const Value& v, std::string& out) {
    out.resize(format.length);
    char* p = out.data();
    if (format.nullable) {
        if (v.isNull()) {
            std::memset(p, 0, format.length);
            return;
        }
        *p++ = kCdxValueMark;
    }
    // A NULL gets here only when the format is not nullable. The key needs at least one byte for
    // the value besides any marker, or valueLength would be 0.
    if (v.isNull() || format.length < (format.nullable ? 2u : 1u)) mismatch();
    encodeValue(format.type, format.valueLength(), v, p);
}

// A character key may come out shorter than the tag's keys: "AB" for a 5-byte format stays 2
// bytes, or 3 with the marker. Callers must compare it as a prefix.
std::string cdxSearchKey(const CdxKeyFormat& format, const Value& v) {
    std::string key;
    if (format.type == CdxKeyType::Character && !v.isNull()) {
        if (!v.isCharacter()) mismatch();
        if (format.nullable) key = kCdxValueMark;
        key += v.text().substr(0, format.valueLength());
        return key;
    }
    if (format.type == CdxKeyType::Date && v.type() == ValueType::DateTime) mismatch();
    cdxEncodeKey(format, v, key);
    return key;
}

std::string cdxKeyText(const CdxKeyFormat& format, std::string_view key) {
    char buf[64];
    if (format.nullable && !key.empty()) {
        if (key[0] != kCdxValueMark) return ".NULL.";
        key.remove_prefix(1);
    }
    switch (format.type) {
        case CdxKeyType::Character: {
            std::size_t n = key.size();
            while (n > 0 && key[n - 1] == ' ')
                --n;
            return std::string(key.substr(0, n));
        }
        case CdxKeyType::Logical:
            return std::string(key.substr(0, 1));
        case CdxKeyType::Date: {
            // A key too short for its type leaves the switch and is returned as raw bytes at the
            // end, so the decoder does not read past it.
            if (key.size() < 8) break;
            const double jd = cdxDecodeDouble(key.data());
            // Day number 0 is the empty date and gives empty text instead of a calendar date.
            if (jd == 0.0) return "";
            const CivilDate c = civilFromJulianDay(static_cast<std::int32_t>(jd));
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", c.year, c.month, c.day);
            return buf;
        }
        case CdxKeyType::Integer: {
            if (key.size() < 4) break;
            std::uint32_t biased = 0;
            for (int i = 0; i < 4; ++i)
                biased = (biased << 8) | static_cast<unsigned char>(key[i]);
            // Flipping the same bit again undoes the bias.
            return std::to_string(static_cast<std::int32_t>(biased ^ kIntegerKeyBias));
        }
        case CdxKeyType::Numeric:
        case CdxKeyType::DateTime:
            if (key.size() < 8) break;
            std::snprintf(buf, sizeof buf, "%.15g", cdxDecodeDouble(key.data()));
            return buf;
    }
    return std::string(key);
}

}  // namespace xbase
