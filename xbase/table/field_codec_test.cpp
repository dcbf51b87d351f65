/*
 * Checks the field codec against exact record bytes, without opening a table file. Each test
 * builds a structure from field specs or a field list, starts from blankRecord, encodes values or
 * copies foreign bytes into the record, and compares the bytes or the decoded value. The refusal
 * tests also compare the whole record with a fresh blank one, which shows that a failed encode
 * wrote nothing.
 */
#include "xbase/table/field_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "xbase/base/error.h"
#include "xbase/table/field_list.h"
#include "xbase/table/table.h"

namespace xbase {
namespace {

// Nothing is written to disk; structureFor only works out the offsets, lengths and flag bits that
// the codec needs.
TableStructure vfp(const std::vector<FieldSpec>& fields) {
    CreateOptions o;
    o.layout = Layout::Vfp;
    return Table::structureFor(fields, o);
}

// The cases are filled by position, so the order of these members matters.
struct Case {
    const char* name;
    char type;
    int length;
    int decimals;
    Value value;
    std::string bytes;  // the field's bytes on disk
};

TEST(FieldCodec, EveryTypeEncodesToTheDocumentedBytesAndBack) {
    const std::int32_t jd2024 = julianDayFromCivil(2024, 3, 5);
    // Expected bytes that contain NULs are built with an explicit length, since a plain literal
    // would end at the first NUL. The date-time is day 2440588, 1970-01-01, plus 3723000 ms, which
    // is 01:02:03. The currency value of 123456 units stands for 12.3456. The V case ends in a
    // blank to show that the stored length keeps it, and the Q case fills its field and so has no
    // length byte.
    const std::vector<Case> cases = {
        {"c", 'C', 5, 0, Value::character(std::string_view("ab")), "ab   "},
        {"n", 'N', 8, 2, Value::numeric(-12.345), "  -12.35"},
        {"n0", 'N', 5, 0, Value::numeric(2.5), "    3"},
        {"f", 'F', 6, 1, Value::integer(7), "   7.0"},
        {"l", 'L', 1, 0, Value::logical(true), "T"},
        {"d", 'D', 8, 0, Value::date(jd2024), "20240305"},
        {"e", 'D', 8, 0, Value::date(0), "        "},
        {"t", 'T', 8, 0, Value::dateTime(std::int64_t(2440588) * kMsPerDay + 3723000),
         std::string("\x8C\x3D\x25\x00\xF8\xCE\x38\x00", 8)},
        {"i", 'I', 4, 0, Value::integer(-2), std::string("\xFE\xFF\xFF\xFF", 4)},
        {"y", 'Y', 8, 0, Value::currencyUnits(123456),
         std::string("\x40\xE2\x01\x00\x00\x00\x00\x00", 8)},
        {"b", 'B', 8, 0, Value::numeric(1.0), std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8)},
        {"v", 'V', 6, 0, Value::character(std::string_view("ab ")), std::string("ab \0\0\x03", 6)},
        {"q", 'Q', 3, 0, Value::character(std::string_view("xyz")), "xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldSpec wanted;
        wanted.name = c.name;
        wanted.type = c.type;
        wanted.length = c.length;
        wanted.decimals = c.decimals;
        const TableStructure s = vfp({wanted});
        std::string rec = blankRecord(s);
        const Field& f = s.fields[0];
        encodeField(s, f, c.value, rec.data());
        EXPECT_EQ(rec.substr(f.offset, f.length), c.bytes);
        Value back;
        decodeField(s, f, rec.data(), back);
        // Two kinds do not come back as they went in: numbers return rounded to the field's
        // decimals (-12.345 as -12.35), and character text returns with its padding. They are
        // compared with the stored bytes instead of the original value.
        if (c.type == 'N' || c.type == 'F')
            EXPECT_EQ(back.asDouble(), std::stod(c.bytes));
        else if (c.type == 'C')
            EXPECT_EQ(back.text(), c.bytes);
        else
            EXPECT_TRUE(back == c.value) << typeLetter(back.type());
    }
}

TEST(FieldCodec, NullAndVarlengthBitsFollowHeaderOrder) {
    // (c V(10) null, i I null, b Q(10) null): c.len=0, c.null=1, i.null=2, b.len=3, b.null=4
    const TableStructure s = vfp(parseFieldList("c V(10) null, i I null, b Q(10) null"));
    ASSERT_EQ(s.fields.size(), 4u);
    EXPECT_EQ(s.fields[0].varlenBit, 0);
    EXPECT_EQ(s.fields[0].nullBit, 1);
    EXPECT_EQ(s.fields[1].nullBit, 2);
    EXPECT_EQ(s.fields[2].varlenBit, 3);
    EXPECT_EQ(s.fields[2].nullBit, 4);
    EXPECT_EQ(s.fields[3].name, "_NullFlags");
    EXPECT_EQ(s.fields[3].flags, 0x05);
    std::string rec = blankRecord(s);
    // A default Value is null. Only the second field becomes null; the first stays empty although
    // it is nullable.
    encodeField(s, s.fields[1], Value(), rec.data());
    Value v;
    decodeField(s, s.fields[1], rec.data(), v);
    EXPECT_TRUE(v.isNull());
    decodeField(s, s.fields[0], rec.data(), v);
    EXPECT_TRUE(v.isCharacter() && v.text().empty());
    // 0x01 and 0x08 are the varlength bits 0 and 3 that blankRecord sets, and 0x04 is null bit 2
    // of the integer field. The null bits 1 and 4 stay clear.
    EXPECT_EQ(static_cast<unsigned char>(rec[s.fields[3].offset]), 0x01 | 0x04 | 0x08);
}

// 100.0 needs five characters and the field has four; 3e9 lies above the 32-bit limit of
// 2147483647. The character field refuses a number for its type, and null because it was not
// declared nullable.
TEST(FieldCodec, RefusesWhatAFieldCannotHold) {
    const TableStructure s = vfp(parseFieldList("n N(4,1), c C(3), i I"));
    std::string rec = blankRecord(s);
    const auto number = [](const Error& e) { return e.number(); };
    try {
        encodeField(s, s.fields[0], Value::numeric(100.0), rec.data());
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(number(e), err::kNumericOverflow);
    }
    EXPECT_THROW(encodeField(s, s.fields[1], Value::numeric(1), rec.data()), Error);
    EXPECT_THROW(encodeField(s, s.fields[1], Value(), rec.data()), Error);
    EXPECT_THROW(encodeField(s, s.fields[2], Value::numeric(3e9), rec.data()), Error);
    // All refused values went to the same record, so one comparison covers them together.
    EXPECT_EQ(rec, blankRecord(s));
}

// Numbers whose scaled value leaves the double range (1e307 × 100) or the field's width are
// refused; nothing like "inf" reaches the record.
TEST(FieldCodec, NumbersBeyondRangeAreRefusedNotWrittenAsText) {
    const TableStructure s = vfp(parseFieldList("n N(6,2), f F(20,0), i I, y Y"));
    const double huge[] = {1e307,
                           -1e307,
                           1.7976931348623157e308,
                           1e306,
                           1e21,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
    for (const Field& f : s.fields) {
        for (double d : huge) {
            SCOPED_TRACE(f.name + " " + std::to_string(d));
            std::string rec = blankRecord(s);
            try {
                encodeField(s, f, Value::numeric(d), rec.data());
                ADD_FAILURE() << "accepted";
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), err::kNumericOverflow);
            }
            EXPECT_EQ(rec, blankRecord(s));
        }
    }
    char out[6];
    EXPECT_FALSE(formatNumber(1e307, 6, 2, out));
    // The largest value that N(6,2) can hold fills all six characters.
    EXPECT_TRUE(formatNumber(999.99, 6, 2, out));
    EXPECT_EQ(std::string(out, 6), "999.99");
}

TEST(FieldCodec, ReadsWhatOtherWritersLeave) {
    const TableStructure s = vfp(parseFieldList("n N(6,2), d D, l L, t T, k N(8,2)"));
    std::string rec = blankRecord(s);
    // Copies exactly f.length bytes, so every literal below must be as long as its field.
    const auto put = [&](const Field& f, const char* bytes) {
        std::copy_n(bytes, f.length, rec.begin() + f.offset);
    };
    put(s.fields[0], "  1,50");    // comma decimal point
    // The dash in fifth place already ends parseDate, which gives day 0.
    put(s.fields[1], "2024-3-5");  // not a date: empty
    put(s.fields[2], "y");
    put(s.fields[3], "        ");  // blank date-time: empty
    // The comma counts as a decimal point only when no '.' follows. In "  1,50" none does, giving
    // 1.5; here one does, so parsing stops after the 1.
    put(s.fields[4], "1,200.00");  // thousands separator: the number ends there
    Value v;
    decodeField(s, s.fields[0], rec.data(), v);
    EXPECT_DOUBLE_EQ(v.asDouble(), 1.5);
    decodeField(s, s.fields[1], rec.data(), v);
    EXPECT_EQ(v.julianDay(), 0);
    decodeField(s, s.fields[2], rec.data(), v);
    EXPECT_TRUE(v.logical());
    decodeField(s, s.fields[3], rec.data(), v);
    EXPECT_EQ(v.dateTimeMs(), 0);
    decodeField(s, s.fields[4], rec.data(), v);
    EXPECT_DOUBLE_EQ(v.asDouble(), 1);
}

// Memo pointers of dBASE and FoxPro 2 tables are ten digits. One that is no block number at
// all (negative, past 32 bits, a fraction) names the last block, which no memo file reaches,
// so that reading it reports the damage instead of showing another value.
TEST(FieldCodec, TextMemoPointersOutsideTheBlockRangeNameNoBlock) {
    CreateOptions o;
    o.layout = Layout::Memo;
    const TableStructure s = Table::structureFor(parseFieldList("m M"), o);
    const Field& f = s.fields[0];
    ASSERT_EQ(f.length, 10);
    const struct {
        const char* bytes;
        std::uint32_t block;
    } cases[] = {
        {"         8", 8},          {"          ", 0},          {"4294967295", 0xFFFFFFFF},
        {"9999999999", 0xFFFFFFFF}, {"     -0005", 0xFFFFFFFF}, {"      12.5", 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        std::string rec = blankRecord(s);
        std::copy_n(c.bytes, f.length, rec.begin() + f.offset);
        EXPECT_EQ(memoBlock(s, f, rec.data()), c.block) << c.bytes;
    }
}

}  // namespace
}  // namespace xbase
