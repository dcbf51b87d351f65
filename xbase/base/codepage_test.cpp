/*
 * Checks the conversions over every byte value and for characters the code page lacks.
 */
#include "xbase/base/codepage.h"

#include <gtest/gtest.h>

namespace xbase {
namespace {

TEST(Codepage, EveryByteSurvivesTheRoundTripThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}

TEST(Codepage, MapsTheWindowsRangeAndRefusesWhatItLacks) {
    EXPECT_EQ(cp1252ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(cp1252ToUnicode(0xE4), U'\u00E4');
    EXPECT_EQ(unicodeToCp1252(U'\u20AC'), 0x80);
    EXPECT_EQ(unicodeToCp1252(U'\u0100'), -1);
    // The euro's three bytes become one, and the two bytes of U+0100 become a single '?'.
    EXPECT_EQ(utf8ToCp1252("\xE2\x82\xAC \xC4\x80"), "\x80 ?");
}

}  // namespace
}  // namespace xbase
