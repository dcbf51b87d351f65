/*
 * Converts between the raw bytes of a table record and Value objects, one field at a time. The
 * caller passes the table structure, one of its fields and a pointer to the start of the record;
 * decodeField and encodeField switch on the field's type letter and leave text, numbers and dates
 * to small helpers. Null and varlength bits of all fields share one flags field, which bit and
 * setBit address by bit number. The encoders check a value before they write, so a throw leaves
 * the record as it was.
 */
#include "xbase/table/field_codec.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"

namespace xbase {
namespace {

// The result points into s.fields, so it holds only while that vector is unchanged. A negative
// nullFlagsField means the table has no flags field.
const Field* nullFlags(const TableStructure& s) {
    return s.nullFlagsField < 0 ? nullptr : &s.fields[static_cast<std::size_t>(s.nullFlagsField)];
}

// Bits count from the lowest bit of the first flags byte: b = 10 is byte 1, bit 2. A negative b
// stands for a field without such a bit and reads as false.
bool bit(const TableStructure& s, const char* record, int b) {
    const Field* nf = nullFlags(s);
    if (!nf || b < 0) return false;
    return (static_cast<unsigned char>(record[nf->offset + b / 8]) >> (b % 8)) & 1;
}

// Changes one bit and keeps its neighbours, which belong to other fields. Without a flags field,
// or with a negative b, it does nothing, so callers need not ask first whether the field has the
// bit.
void setBit(const TableStructure& s, char* record, int b, bool on) {
    const Field* nf = nullFlags(s);
    if (!nf || b < 0) return;
    auto& byte = reinterpret_cast<unsigned char&>(record[nf->offset + b / 8]);
    byte = static_cast<unsigned char>(on ? (byte | (1u << (b % 8))) : (byte & ~(1u << (b % 8))));
}

[[noreturn]] void mismatch(const Field& f) {
    throw Error(err::kTypeMismatch, "Datentyp passt nicht zu Feld " + messageText(f.name));
}

bool blank(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != '\0') return false;
    return true;
}

// Gives day 0, the empty date, for anything but eight digits that form a real date: 20240230 is
// all digits but fails isValidCivil.
std::int32_t parseDate(const char* p) {
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9') return 0;
        v[i] = p[i] - '0';
    }
    const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int m = v[4] * 10 + v[5];
    const int d = v[6] * 10 + v[7];
    return isValidCivil(y, m, d) ? julianDayFromCivil(y, m, d) : 0;
}

// Text longer than the field is cut without an error. The padding becomes part of the value:
// decodeField returns it with the text.
void encodeText(const Field& f, const Value& v, char* p) {
    if (!v.isCharacter()) mismatch(f);
    const std::string& t = v.text();
    const std::size_t n = std::min<std::size_t>(t.size(), f.length);
    std::memcpy(p, t.data(), n);
    std::memset(p + n, ' ', f.length - n);
}

// Keeps trailing blanks by storing the length. In a V(6) field "ab " becomes the three characters,
// two NULs and the byte 3, with the varlength bit set. Text that fills the field leaves no room
// for a length byte, so the bit is cleared and decodeField takes the whole field.
void encodeVarText(const TableStructure& s, const Field& f, const Value& v, char* record) {
    if (!v.isCharacter()) mismatch(f);
    const std::string& t = v.text();
    char* p = record + f.offset;
    const std::size_t n = std::min<std::size_t>(t.size(), f.length);
    std::memset(p, 0, f.length);
    std::memcpy(p, t.data(), n);
    const bool shorter = n < f.length;
    if (shorter) p[f.length - 1] = static_cast<char>(n);
    setBit(s, record, f.varlenBit, shorter);
}

double numberOf(const Field& f, const Value& v) {
    if (!v.isNumber()) mismatch(f);
    return v.asDouble();
}

void encodeDate(const Field& f, const Value& v, char* p) {
    if (v.type() != ValueType::Date && v.type() != ValueType::DateTime) mismatch(f);
    // A date-time loses its time of day here; only the whole days are stored.
    const std::int32_t jd = v.type() == ValueType::Date
                                ? v.julianDay()
                                : static_cast<std::int32_t>(v.dateTimeMs() / kMsPerDay);
    if (jd == 0) {
        std::memset(p, ' ', 8);
        return;
    }
    const CivilDate c = civilFromJulianDay(jd);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", c.year % 10000, c.month, c.day);
    std::memcpy(p, buf, 8);
}

void encodeDateTime(const Field& f, const Value& v, char* p) {
    std::int64_t ms = 0;
    if (v.type() == ValueType::DateTime)
        ms = v.dateTimeMs();
    else if (v.type() == ValueType::Date)
        ms = std::int64_t(v.julianDay()) * kMsPerDay;
    else
        mismatch(f);
    bytes::putLe32(p, static_cast<std::uint32_t>(ms / kMsPerDay));
    bytes::putLe32(p + 4, static_cast<std::uint32_t>(ms % kMsPerDay));
}

}  // namespace

bool fieldIsNull(const TableStructure& s, const Field& f, const char* record) {
    return f.nullBit >= 0 && bit(s, record, f.nullBit);
}

void setFieldNull(const TableStructure& s, const Field& f, char* record, bool null) {
    setBit(s, record, f.nullBit, null);
}

// The nearest double to the digits (as a literal of the same digits would give), so that
// a field holding 6.69 equals the number 6.69 and finds its index key.
double parseNumber(const char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\0'))
        ++i;
    bool neg = false;
    // The sign is taken off here because std::from_chars accepts no leading plus.
    if (i < n && (p[i] == '-' || p[i] == '+')) neg = p[i++] == '-';
    char digits[300];
    std::size_t k = 0;
    // The limits keep room in the buffer for the point and some decimals, and 280 digits still lie
    // within the range of a double.
    for (; i < n && p[i] >= '0' && p[i] <= '9' && k < 280; ++i)
        digits[k++] = p[i];
    // A comma is the decimal point of writers that use one; followed by a '.' somewhere it
    // separates thousands, and the number ends there, as other readers read it.
    const bool decimalComma = i < n && p[i] == ',' && !std::memchr(p + i, '.', n - i);
    if (i < n && (p[i] == '.' || decimalComma)) {
        digits[k++] = '.';
        for (++i; i < n && p[i] >= '0' && p[i] <= '9' && k < 299; ++i)
            digits[k++] = p[i];
    }
    double v = 0;
    // from_chars ignores the locale and leaves v at 0 when there is nothing to parse, as with a
    // lone point. A field of stars collects no digits and gives 0 too.
    if (k > 0) std::from_chars(digits, digits + k, v);
    return neg ? -v : v;
}

bool formatNumber(double value, int width, int decimals, char* out) {
    if (!std::isfinite(value)) return false;
    const double p = std::pow(10.0, decimals);
    double scaled = value * p;
    // 1e307 with two decimals is infinite once scaled; the digits of anything wider than the
    // field would not fit either.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 1e20 * p) return false;
    // The small push away from zero repairs halves that binary doubles hold slightly too low:
    // 1.005 with two decimals scales to 100.49999999999999, is pushed past 100.5 and rounds to
    // 101, which gives 1.01. From 1e8 upwards the factor is 0 and the scaled value is rounded as
    // it is.
    scaled = std::round(scaled + (scaled >= 0 ? 1e-7 : -1e-7) * (std::fabs(scaled) < 1e8));
    const double rounded = scaled / p;
    char buf[64];
    // A negative value that rounds to zero is -0.0 and would print as "-0.00", so it is replaced
    // by plain zero.
    int n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, rounded == 0 ? 0.0 : rounded);
    // The width in the format is a minimum, so n is at least width, and a larger n means the
    // number does not fit. Nothing reaches out before this check.
    if (n > width || n < 0) return false;
    std::memcpy(out, buf, static_cast<std::size_t>(width));
    return true;
}

void decodeField(const TableStructure& s, const Field& f, const char* record, Value& out) {
    // The null bit has to be asked first, because setting a field to null leaves its old value
    // bytes in place.
    if (fieldIsNull(s, f, record)) {
        out.setNull();
        return;
    }
    const char* p = record + f.offset;
    switch (f.type) {
        case 'C':
            out.setCharacter(std::string_view(p, f.length));
            return;
        case 'V':
        case 'Q': {
            std::size_t n = f.length;
            // The length byte is read as unsigned and limited to the field length, so a damaged
            // byte cannot make the text run into the next field.
            if (bit(s, record, f.varlenBit))
                n = std::min<std::size_t>(static_cast<unsigned char>(p[f.length - 1]), f.length);
            out.setCharacter(std::string_view(p, n));
            return;
        }
        case 'N':
        case 'F':
            out.setNumeric(parseNumber(p, f.length), f.decimals, f.length);
            return;
        case 'L':
            out.setLogical(p[0] == 'T' || p[0] == 't' || p[0] == 'Y' || p[0] == 'y');
            return;
        case 'D':
            out.setDate(blank(p, 8) ? 0 : parseDate(p));
            return;
        case 'T': {
            // Eight blanks would otherwise be read as two large integers, not as the empty
            // date-time.
            if (blank(p, 8)) return out.setDateTime(0);
            const std::int64_t day = static_cast<std::int32_t>(bytes::le32(p));
            const std::int64_t ms = static_cast<std::int32_t>(bytes::le32(p + 4));
            return out.setDateTime(day * kMsPerDay + ms);
        }
        case 'I':
            return out.setInteger(static_cast<std::int32_t>(bytes::le32(p)));
        case 'Y':
            return out.setCurrencyUnits(static_cast<std::int64_t>(bytes::le64(p)));
        case 'B': {
            double d;
            std::memcpy(&d, p, 8);
            return out.setNumeric(d, f.decimals);
        }
        default:
            out.setCharacter(std::string_view(p, f.length));
    }
}

void encodeField(const TableStructure& s, const Field& f, const Value& v, char* record) {
    if (v.isNull()) {
        if (!f.nullable())
            throw Error(err::kNullNotAllowed, "Feld " + f.name + " lässt keine NULL-Werte zu");
        // Only the bit changes; the value bytes stay and are hidden by the bit until the next
        // value is written.
        setFieldNull(s, f, record, true);
        return;
    }
    char* p = record + f.offset;
    switch (f.type) {
        case 'C':
            encodeText(f, v, p);
            break;
        case 'V':
        case 'Q':
            encodeVarText(s, f, v, record);
            break;
        case 'N':
        case 'F':
            if (!formatNumber(numberOf(f, v), f.length, f.decimals, p))
                throw Error(err::kNumericOverflow,
                            "Zahl passt nicht in Feld " + messageText(f.name));
            break;
        case 'L':
            if (!v.isLogical()) mismatch(f);
            p[0] = v.logical() ? 'T' : 'F';
            break;
        case 'D':
            encodeDate(f, v, p);
            break;
        case 'T':
            encodeDateTime(f, v, p);
            break;
        case 'I': {
            const double d = std::round(numberOf(f, v));
            // The range is tested after rounding, so 2147483647.4 still fits and 2147483647.5 does
            // not. The negated form also catches NaN, which fails every comparison; casting either
            // to an integer would be undefined.
            if (!(d >= -2147483648.0 && d <= 2147483647.0))
                throw Error(err::kNumericOverflow,
                            "Zahl passt nicht in Feld " + messageText(f.name));
            bytes::putLe32(p, static_cast<std::uint32_t>(static_cast<std::int32_t>(d)));
            break;
        }
        case 'Y': {
            std::int64_t units = 0;
            if (v.type() == ValueType::Currency) {
                units = v.currencyUnits();
            } else {
                const double scaled = numberOf(f, v) * kCurrencyScale;
                // The limit lies just below 2^63, about 9.223e18, so llround stays in range.
                // Infinity and NaN fail the test as well.
                if (!(std::fabs(scaled) < 9.2e18))
                    throw Error(err::kNumericOverflow,
                                "Zahl passt nicht in Feld " + messageText(f.name));
                units = std::llround(scaled);
            }
            bytes::putLe64(p, static_cast<std::uint64_t>(units));
            break;
        }
        case 'B': {
            const double d = numberOf(f, v);
            std::memcpy(p, &d, 8);
            break;
        }
        default:
            mismatch(f);
    }
    // The null bit is cleared last, once the value is written, so a field that was null stays null
    // when the new value is refused. For a field without a null bit this does nothing.
    setFieldNull(s, f, record, false);
}

std::uint32_t memoBlock(const TableStructure& s, const Field& f, const char* record) {
    const char* p = record + f.offset;
    // A field of four bytes is binary whatever the structure says, since a text pointer needs ten
    // digits for the largest block number. setMemoBlock and blankRecord apply the same test and
    // must stay in step with it.
    if (s.binaryMemoPointers() || f.length == 4) return bytes::le32(p);
    const double block = parseNumber(p, f.length);
    // No block number (negative, a fraction, past 32 bits): the last block, past every file.
    if (!(block >= 0 && block <= 0xFFFFFFFF) || block != std::floor(block)) return 0xFFFFFFFF;
    return static_cast<std::uint32_t>(block);
}

void setMemoBlock(const TableStructure& s, const Field& f, char* record, std::uint32_t block) {
    char* p = record + f.offset;
    if (s.binaryMemoPointers() || f.length == 4) return bytes::putLe32(p, block);
    // Block 0 means no memo and is written as blanks, which memoBlock reads back as 0.
    if (block == 0) {
        std::memset(p, ' ', f.length);
        return;
    }
    char buf[300];
    std::snprintf(buf, sizeof buf, "%*u", int(f.length), block);
    std::memcpy(p, buf, f.length);
}

std::string blankRecord(const TableStructure& s) {
    std::string r(s.recordLength, ' ');
    for (const Field& f : s.fields) {
        const bool binary = f.type == 'T' || f.type == 'I' || f.type == 'Y' || f.type == 'B' ||
                            f.type == 'V' || f.type == 'Q' || f.type == '0' ||
                            (f.isMemo() && (s.binaryMemoPointers() || f.length == 4));
        if (binary) std::memset(r.data() + f.offset, 0, f.length);
    }
    // This needs its own pass: the first loop zeroes the flags field too and would wipe bits set
    // before it got there. With the bit set and a zero last byte the text has length 0; with the
    // bit clear it would be a full field of NULs.
    for (const Field& f : s.fields) {
        if (f.varlenBit >= 0) setBit(s, r.data(), f.varlenBit, true);
    }
    return r;
}

// Types other than N, F and L give false even when their bytes are blank.
bool fieldIsBlank(const Field& f, const char* record) {
    if (f.type != 'N' && f.type != 'F' && f.type != 'L') return false;
    const char* p = record + f.offset;
    // A number of stars is one that did not fit when it was written: nothing either.
    const bool stars =
        f.type != 'L' && std::all_of(p, p + f.length, [](char c) { return c == '*'; });
    return stars || std::all_of(p, p + f.length, [&](char c) {
               return c == ' ' || c == '\0' || (f.type == 'L' && c == '?');
           });
}

// Starts from blankRecord, so the value bytes under the null bits are the blank ones, and fields
// without a null bit are simply blank.
std::string nullRecord(const TableStructure& s) {
    std::string r = blankRecord(s);
    for (const Field& f : s.fields)
        if (f.nullBit >= 0) setFieldNull(s, f, r.data(), true);
    return r;
}

}  // namespace xbase
