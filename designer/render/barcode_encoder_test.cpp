/*
 * Compares the encoders' output with patterns written out by hand, then checks properties that
 * hold for whole symbologies. The first test covers the digit helpers, on which the digit patterns
 * of the second depend, so a failure there explains failures further down. The width sums and the
 * loop over the Code 39 characters check the tables without repeating them.
 */
#include "barcode_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace plenvo {
namespace {

// Modules (or narrow units) a pattern covers.
int widthSum(const std::string& pattern) {
    // Subtracting '0' turns each pattern digit into its width, so the sum is the symbol's length
    // without quiet zones.
    return std::accumulate(pattern.begin(), pattern.end(), 0,
                           [](int s, char c) { return s + (c - '0'); });
}

// Frames ready-made ten-element characters with start and stop; an empty list gives the pattern of
// an empty value.
std::string code39(std::initializer_list<const char*> characters) {
    std::string out = "1211212111";  // start
    for (const char* c : characters)
        out += c;
    return out + "1211212111";  // stop
}

// Covers padding, cutting, skipped characters and counts of zero or less.
TEST(BarcodeEncoder, DigitsAndCheckDigits) {
    struct Case {
        const char* text;
        int n;
        const char* digits;
    } cases[] = {
        {"12-34", 6, "001234"}, {"1234567", 4, "1234"}, {"", 3, "000"},
        {"abc", 0, ""},         {"9", -2, ""},          {"x1y2z3", 3, "123"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DigitsOnly(c.text, c.n), c.digits) << c.text;

    // The weighted sums are 89, 86 and 95, which give 1, 4 and 5; an empty text sums to 0 and
    // gives '0'.
    EXPECT_EQ(CheckDigit("400638133393"), '1');
    EXPECT_EQ(CheckDigit("9638507"), '4');
    EXPECT_EQ(CheckDigit("123456789"), '5');
    EXPECT_EQ(CheckDigit(""), '0');

    EXPECT_EQ(PrepareDigits(13, true, "400638133393"), "4006381333931");
    EXPECT_EQ(PrepareDigits(8, true, "9638507"), "96385074");
    // Without the flag a wrong check digit goes through unchanged.
    EXPECT_EQ(PrepareDigits(8, false, "96385070"), "96385070");
}

TEST(BarcodeEncoder, PatternsOfTheFourSymbologies) {
    // Start "1111", the pair 1 and 2 as "2112111122", the pair 3 and 4 as "2121121112", stop
    // "2111".
    const std::string i25_1234 = "1111211211112221211211122111";
    // The leading 4 has no line of its own: it selects the sets ABAABB, so the first 0 is "3211"
    // from set A and the second "1123" from set B. The right half uses set A's widths throughout.
    const std::string ean13 =
        "111"
        "3211"
        "1123"
        "1114"
        "1411"
        "3121"
        "1222"
        "11111"
        "1411"
        "1411"
        "1411"
        "3112"
        "1411"
        "2221"
        "111";
    const std::string ean8 =
        "111"
        "3112"
        "1114"
        "1411"
        "1213"
        "11111"
        "1231"
        "3211"
        "1312"
        "1132"
        "111";
    const std::string A = "2111121121", B = "1121121121", dash = "1211112121";
    struct Case {
        const char* name;
        std::string pattern;
        std::string expected;
    } cases[] = {
        {"2/5 count 4", EncodeInterleaved25(4, false, "1234"), i25_1234},
        {"2/5 odd last digit dropped", EncodeInterleaved25(5, false, "12345"), i25_1234},
        {"2/5 check digit appended", EncodeInterleaved25(4, true, "123"),
         EncodeInterleaved25(4, false, "1236")},
        {"EAN-13 with check", EncodeEan13(13, true, "400638133393"), ean13},
        {"EAN-13 count ignored", EncodeEan13(5, false, "4006381333931"), ean13},
        {"EAN-8 with check", EncodeEan8(8, true, "9638507"), ean8},
        {"EAN-8 count ignored", EncodeEan8(3, false, "96385074"), ean8},
        {"Code 39 a-b", EncodeCode39(3, false, "a-b"),
         code39({A.c_str(), dash.c_str(), B.c_str()})},
        {"Code 39 count 2", EncodeCode39(2, false, "a-b"), code39({A.c_str(), dash.c_str()})},
        {"Code 39 foreign character", EncodeCode39(3, false, "A_B"),
         code39({A.c_str(), B.c_str()})},
        {"Code 39 star is no data", EncodeCode39(3, false, "A*B"), code39({A.c_str(), B.c_str()})},
        {"Code 39 check flag adds nothing", EncodeCode39(3, true, "a-b"),
         EncodeCode39(3, false, "a-b")},
        {"Code 39 empty value", EncodeCode39(5, false, ""), code39({})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pattern, c.expected) << c.name;

    // Start, A, B and stop make four characters of ten elements; the underscore adds none.
    EXPECT_EQ(EncodeCode39(3, false, "A_B").size(), 40u);
    // Each digit covers 7 modules: 3 + 42 + 5 + 42 + 3 = 95 for EAN-13 and 3 + 28 + 5 + 28 + 3 =
    // 67 for EAN-8.
    EXPECT_EQ(widthSum(ean13), 95);
    EXPECT_EQ(widthSum(ean8), 67);
    // Every Code 39 character: nine elements, three of them wide, and the gap.
    for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%")) {
        // The start takes positions 0 to 9, so the character's nine elements are at 10 to 18 and
        // its gap at 19. A character absent from the table would leave only 20 elements, and the
        // size assertion stops before those positions are read.
        const std::string p = EncodeCode39(1, false, std::string(1, c));
        ASSERT_EQ(p.size(), 30u) << c;
        EXPECT_EQ(std::count(p.begin() + 10, p.begin() + 19, '2'), 3) << c;
        EXPECT_EQ(p[19], '1') << c;
    }
}

}  // namespace
}  // namespace plenvo
