/*
 * Checks padding, reading and plain writing of numbers with fixed examples, above all where
 * rounding, width or foreign characters decide the result.
 */
#include "runner/util/number_text.h"

#include <gtest/gtest.h>

namespace portiva {
namespace {

// The sign takes one place of the length: -1.5 in six places is "-" and 1.5 in five, "001.5". With
// 3.14159 in four places the decimals give way to the width.
TEST(NumberText, Num2StrPadsWithZeros) {
    struct Case {
        std::optional<double> n;
        std::optional<int> length, decimals;
        const char* text;
    } cases[] = {
        {7, 3, {}, "007"},  {-7, 3, {}, "-07"},      {-1.5, 6, 1, "-001.5"},
        {123, 2, {}, "**"}, {100, 2, {}, "**"},  // a cash-point number of 100 in two places
        {5, 2, {}, "05"},   {2.675, 6, 2, "002.68"}, {3.14159, 4, 3, "3.14"},
        {2.5, {}, {}, "3"}, {-2.5, 0, {}, "-3"},     {1234567890123.0, {}, {}, "1234567890123"},
        {{}, {}, {}, ""},
    };
    for (const Case& c : cases) {
        // The -999 only labels the row without a number in a failure message.
        EXPECT_EQ(Num2Str(c.n, c.length, c.decimals), c.text) << c.n.value_or(-999);
    }
}

TEST(NumberText, ReadNumberStopsAtTheFirstForeignCharacter) {
    EXPECT_DOUBLE_EQ(readNumber("  12.5abc"), 12.5);
    EXPECT_DOUBLE_EQ(readNumber("-3,25", ','), -3.25);
    EXPECT_DOUBLE_EQ(readNumber("12,5", '.'), 12);
    EXPECT_DOUBLE_EQ(readNumber("1e3"), 1000);
    // An "e" without digits behind it is no exponent, so reading stops at the 7.
    EXPECT_DOUBLE_EQ(readNumber("7e"), 7);
    EXPECT_DOUBLE_EQ(readNumber(".5"), 0.5);
    EXPECT_DOUBLE_EQ(readNumber("abc"), 0);
    EXPECT_DOUBLE_EQ(readNumber(""), 0);
    EXPECT_DOUBLE_EQ(IVal("12.75"), 12);
    EXPECT_DOUBLE_EQ(IVal("-12.75x"), -12);
    EXPECT_DOUBLE_EQ(IVal(""), 0);
}

TEST(NumberText, PlainTextReadsBackAsTheSameNumber) {
    EXPECT_EQ(plainNumberText(2.5), "2.5");
    EXPECT_EQ(plainNumberText(7), "7");
    EXPECT_EQ(plainNumberText(-0.125), "-0.125");
    EXPECT_EQ(plainNumberText(0.1), "0.1");
    // The short form would be "1e+20", so this takes the branch that writes all digits out.
    EXPECT_EQ(plainNumberText(1e20), "100000000000000000000");
}

}  // namespace
}  // namespace portiva
