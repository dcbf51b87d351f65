/*
 * Pins down the number codes, the checksums and the web-name checks with fixed values. The tables
 * run row by row, and their failure messages carry the row's input. Expected texts with NUL bytes
 * inside are written as `s` literals, because a plain literal would end at its first NUL when
 * turned into a string.
 */
#include "runner/util/number_codes.h"

#include <gtest/gtest.h>

#include "runner/util/checksums.h"
#include "runner/util/web_names.h"

namespace portiva {
namespace {

using namespace std::string_literals;

// "123456789" is the customary check input for CRC variants, so a wrong polynomial, start value or
// bit order shows up here.
TEST(Checksums, MatchTheDocumentedVariants) {
    EXPECT_EQ(CRC_32("123456789"), 0xCBF43926u);
    EXPECT_EQ(CRC_32(""), 0u);
    EXPECT_EQ(CRC_16("123456789"), 0xBB3Du);
    EXPECT_EQ(CRC_16(""), 0u);
    // The start value carries on: two pieces give the checksum of the whole.
    EXPECT_EQ(CRC_16("6789", CRC_16("12345")), 0xBB3Du);
    // The finished checksum of the first piece goes in as the start value, so callers need no
    // separate closing step between pieces.
    EXPECT_EQ(CRC_32("6789", CRC_32("12345")), 0xCBF43926u);
}

// A null `b34` leaves the base-34 check out for that row. The rows cover padding (0 gives "00" and
// "11"), overflow (36 in one place gives "0") and the wider base-34 codes (9 gives "1A").
TEST(NumberCodes, Base36AndBase34RoundTrip) {
    struct Case {
        int digits;
        double n;
        const char* b36;
        const char* b34;
    } cases[] = {
        {6, 999999, "LFLR", nullptr},
        {2, 0, "00", "11"},
        {3, 999, "RR", "1VE"},
        {1, 36, "0", nullptr},
        {1, 35, "Z", nullptr},
        {1, 9, "9", "1A"},
        {11, 99999999999.0, "19XTF1TR", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base36Char(c.digits, c.n), c.b36) << c.n;
        if (c.b34) {
            EXPECT_EQ(Base34Char(c.digits, c.n), c.b34) << c.n;
        }
    }
    // Digit counts outside 1..11 have no width and give an empty code.
    EXPECT_EQ(Base36Char(0, 5), "");
    EXPECT_EQ(Base34Char(12, 5), "");
    // 23 is the first digit after the missing letter O: N stands for 22 and P for 23. 33 is the
    // highest digit, Z.
    EXPECT_EQ(Base34Char(2, 23), "1P");
    EXPECT_EQ(Base34Char(2, 33), "1Z");
    EXPECT_DOUBLE_EQ(CharBase36("LFLR"), 999999);
    EXPECT_DOUBLE_EQ(CharBase36("lf-lr"), 999999);
    EXPECT_DOUBLE_EQ(CharBase34("1VE"), 999);
    EXPECT_DOUBLE_EQ(CharBase34("1V0OE"), 999);  // no zero and no O in base 34
    // 33 and 34 lie on either side of the step to a second base-34 digit, and 99999999 is the
    // largest number of eight decimal digits.
    for (double n : {0.0, 1.0, 33.0, 34.0, 12345.0, 99999999.0}) {
        EXPECT_DOUBLE_EQ(CharBase34(Base34Char(8, n)), n);
        EXPECT_DOUBLE_EQ(CharBase36(Base36Char(8, n)), n);
    }
}

TEST(NumberCodes, HexadecimalTexts) {
    EXPECT_DOUBLE_EQ(HexToNum("1g"), 16);
    EXPECT_DOUBLE_EQ(HexToNum("ff"), 255);
    EXPECT_DOUBLE_EQ(HexToNum("FFFFFFFF"), 4294967295.0);
    EXPECT_EQ(NumToHex(31, 4), "001F");
    // 300 is 0x12C, of which two places keep only 2C.
    EXPECT_EQ(NumToHex(300, 2), "2C");
    EXPECT_EQ(NumToHex(4294967295.0, 8), "FFFFFFFF");
    EXPECT_EQ(NumToHex(0xABCDEF, 6), "ABCDEF");
}

TEST(NumberCodes, BitsAndBuffers) {
    // "A" is 0x41; setting bit 1 adds 2 and gives 0x43, "C".
    EXPECT_EQ(CharBitSet("A", 1), "C");
    EXPECT_EQ(CharBitRes("C", 1), "A");
    EXPECT_TRUE(CharBitTst("A", 0));
    EXPECT_FALSE(CharBitTst("A", 1));
    // The top bit must work whether or not plain char is signed.
    EXPECT_EQ(CharBitSet("\x7F", 7), "\xFF");

    EXPECT_EQ(Num2Word(0x1234), "\x34\x12");
    EXPECT_EQ(Num2DWord(-1), "\xFF\xFF\xFF\xFF");
    EXPECT_EQ(DWord2StrBuf(-2), "\xFE\xFF\xFF\xFF");
    EXPECT_EQ(Point2StrBuf(1, -1), "\x01\0\0\0\xFF\xFF\xFF\xFF"s);
    EXPECT_EQ(Rect2StrBuf(1, 2, 3, 4), "\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0"s);
    // The fifth byte lies beyond the double word and must not count.
    EXPECT_DOUBLE_EQ(Buf2DWord("\xFF\xFF\xFF\xFF\x01"), 4294967295.0);
    // Five bytes are read in full here: 1 + 2^32 = 4294967297.
    EXPECT_DOUBLE_EQ(StrBuf2Num("\x01\x00\x00\x00\x01"s), 4294967297.0);
    EXPECT_DOUBLE_EQ(CastUINT(-1), 4294967295.0);
    EXPECT_DOUBLE_EQ(CastUINT("\xFF\xFF"s), 65535);
    EXPECT_DOUBLE_EQ(ToggleRGB(0x112233), 0x332211);
    EXPECT_DOUBLE_EQ(Align2DWord(5), 8);
    EXPECT_DOUBLE_EQ(Align2DWord(8), 8);
    EXPECT_DOUBLE_EQ(Align2DWord(65533), 0);  // kept to 16 bits

    EXPECT_EQ(Str2TChar("abc", 6), "abc\0\0\0"s);
    // The NUL inside is dropped before the length is applied, so all three letters fit.
    EXPECT_EQ(Str2TChar("a\0bc"s, 3), "abc");
    EXPECT_EQ(Str2TChar("abcdef", 3), "abc");
    EXPECT_EQ(TChar2Str("ab\0cd"s), "ab");
    EXPECT_EQ(TChar2Str("abc"), "abc");
    EXPECT_EQ(RemBs("C:\\DATEN\\"), "C:\\DATEN");
    EXPECT_EQ(RemBs("/srv/daten/"), "/srv/daten");
    EXPECT_EQ(RemBs("/srv/daten"), "/srv/daten");
}

TEST(WebNames, UrlEncode) {
    // A blank becomes "+" by default and "%20" with the flag set. The last case shows that "-" and
    // "." are escaped too, and that a byte above 0x7F is written as its own hexadecimal value.
    EXPECT_EQ(UrlEncode("a b&c"), "a+b%26c");
    EXPECT_EQ(UrlEncode("a b&c", true), "a%20b%26c");
    EXPECT_EQ(UrlEncode("M\xFCller-1."), "M%FCller%2D1%2E");
}

TEST(WebNames, EmailAndDomainChecks) {
    struct Case {
        const char* text;
        bool email;
        bool domain;
    } cases[] = {
        {"hans.mueller@example.info", true, false},
        {" info@shop.de ", true, false},
        {"hans@example.museum", false, false},  // six letters after the last dot
        {"hans@example.d3", false, false},
        {"a@b@example.de", false, false},
        {"hans@-example.de", false, false},
        {"hans@example..de", false, false},
        {"hans@example.-x.de", false, false},
        {".hans@example.de", false, false},
        {"hans@example", false, false},
        {"h\xE4ns@example.de", false, false},
        {"example.de", false, true},
        {"www.my-shop.info", false, true},
        {".example.de", false, false},
        {"-example.de", false, false},
        {"example.d", false, false},
        {"exa mple.de", false, false},
        {"www._x.de", false, false},
    };
    // Every text goes through both checks, so the table also proves that an address does not pass
    // as a domain name, nor a domain name as an address.
    for (const Case& c : cases) {
        EXPECT_EQ(Valid_EmailName(c.text), c.email) << c.text;
        EXPECT_EQ(Valid_DomainName(c.text), c.domain) << c.text;
    }
}

}  // namespace
}  // namespace portiva
