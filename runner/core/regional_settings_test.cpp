#include "runner/core/regional_settings.h"

#include <gtest/gtest.h>

#include "runner/util/date_texts.h"

namespace portiva {
namespace {

// The system locale is read once per process; ctest runs each test in a process of its own.
TEST(RegionalSettings, FromTheSystemLocale) {
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const RegionalSettings r = systemRegionalSettings();
    EXPECT_EQ(r.decimalPoint, ",");
    EXPECT_EQ(r.thousandsSeparator, ".");
    EXPECT_EQ(dateFormatForPattern(r.shortDatePattern), "GERMAN") << r.shortDatePattern;
}

}  // namespace
}  // namespace portiva
