/*
 * Checks the date layouts, the layout codes in both directions and the choice of a format from a
 * regional pattern. Most rows use 5 March 2014, whose day and month are both valid in either role,
 * so swapped fields show up as a wrong date and not as a rejected one. The tables print the code,
 * text or pattern of a failing row.
 */
#include "runner/util/date_texts.h"

#include <gtest/gtest.h>

#include "xbase/expr/value.h"

namespace portiva {
namespace {

using xbase::DateFormat;

// Builds the expected day straight from the calendar function of the expression library, so that
// it does not depend on the text functions being tested.
JulianDay D(int y, int m, int d) {
    return xbase::julianDayFromCivil(y, m, d);
}

TEST(DateTexts, FixedLayouts) {
    const JulianDay d = D(2014, 3, 5);
    EXPECT_EQ(DTOC4(d), "05.03.2014");
    EXPECT_EQ(DTOC2(d), "05.03.14");
    EXPECT_EQ(ISO_Date(d), "2014-03-05");
    // The second argument counts seconds since midnight: 25200 + 480 + 9 must come out as
    // 07:08:09.
    EXPECT_EQ(ISO_Date_Time(dateTimeOf(d, 7 * 3600 + 8 * 60 + 9)), "2014-03-05 07:08:09");
    EXPECT_EQ(formatDate(d, DateFormat::German), "05.03.2014");
    EXPECT_EQ(formatDate(d, DateFormat::Dmy), "05/03/2014");
    EXPECT_EQ(formatDate(d, DateFormat::American), "03/05/2014");
    EXPECT_EQ(formatDate(d, DateFormat::Italian), "05-03-2014");
    // The separators stay and blanks fill the places of the digits, ten characters in all.
    EXPECT_EQ(formatDate(kEmptyDate, DateFormat::German), "  .  .    ");
    EXPECT_EQ(formatDateTime(dateTimeOf(d, 61), DateFormat::German), "05.03.2014 00:01:01");
}

TEST(DateTexts, DateStringWritesEveryCode) {
    const JulianDay d = D(2014, 3, 5);
    struct Case {
        const char* code;
        const char* text;
    } cases[] = {
        {"", "^2014-03-05"},
        {"CCYYMMDD", "20140305"},
        {"YYYYMMDD", "20140305"},
        {"DDMMCCYY", "05032014"},
        {"DDMMYYYY", "05032014"},
        {"MMDDCCYY", "03052014"},
        {"MMDDYYYY", "03052014"},
        {"YYMMDD", "140305"},
        {"DDMMYY", "050314"},
        {"MMDDYY", "030514"},
        {"YYDDD", "14064"},
        {"CCYY.MM.DD", "2014.03.05"},
        {"CCYY/MM/DD", "2014/03/05"},
        {"CCYY-MM-DD", "2014-03-05"},
        {"YY.MM.DD", "14.03.05"},
        {"YY/MM/DD", "14/03/05"},
        {"DD.MM.CCYY", "05.03.2014"},
        {"DD-MM-YY", "05-03-14"},
        {"MM/DD/CCYY", "03/05/2014"},
        {"MM-DD-YY", "03-05-14"},
        // Not a code of the table (lower case, unknown): the current date format.
        {"ccyymmdd", "03/05/2014"},
        {"DD MM YY", "03/05/2014"},
    };
    for (const Case& c : cases) {
        // American is passed as the current format because its "03/05/2014" differs from the
        // German and DMY texts, so the rows that fall back to it prove which format was used.
        EXPECT_EQ(DateString(d, c.code, DateFormat::American), c.text) << c.code;
    }
    // The last day of a common year gives the highest day number such a year has, 365.
    EXPECT_EQ(DateString(D(2014, 12, 31), "YYDDD", DateFormat::German), "14365");
}

TEST(DateTexts, ParseDateReadsEveryCode) {
    // The rows with 79 and 80 stand on both sides of the century limit and expect 2079 and 1980.
    // "16366" needs a leap year: 1 January 2016 plus 365 days is 31 December.
    struct Case {
        const char* text;
        const char* code;
        JulianDay date;
    } cases[] = {
        {"050314", "DDMMYY", D(2014, 3, 5)},
        {"050380", "DDMMYY", D(1980, 3, 5)},
        {"050379", "DDMMYY", D(2079, 3, 5)},
        {"030514", "MMDDYY", D(2014, 3, 5)},
        {"140305", "YYMMDD", D(2014, 3, 5)},
        {"20140305", "CCYYMMDD", D(2014, 3, 5)},
        {"05032014", "DDMMCCYY", D(2014, 3, 5)},
        {"03052014", "MMDDCCYY", D(2014, 3, 5)},
        {"14064", "YYDDD", D(2014, 3, 5)},
        {"16366", "YYDDD", D(2016, 12, 31)},
        {"2014.03.05", "CCYY.MM.DD", D(2014, 3, 5)},
        {"2014/03/05", "CCYY/MM/DD", D(2014, 3, 5)},
        {"14-03-05", "YY-MM-DD", D(2014, 3, 5)},
        {"05.03.2014", "DD.MM.CCYY", D(2014, 3, 5)},
        {"05/03/14", "DD/MM/YY", D(2014, 3, 5)},
        {"03-05-2014", "MM-DD-CCYY", D(2014, 3, 5)},
        {"03.05.14", "MM.DD.YY", D(2014, 3, 5)},
        // Separator other than the code's, impossible dates, codes that only write, short text.
        {"05-03-2014", "DD.MM.CCYY", kEmptyDate},
        {"2014.03-05", "CCYY.MM.DD", kEmptyDate},
        {"300214", "DDMMYY", kEmptyDate},
        {"20140305", "YYYYMMDD", kEmptyDate},
        {"05032014", "DDMMYYYY", kEmptyDate},
        {"0503", "DDMMYY", kEmptyDate},
        {"05 314", "DDMMYY", kEmptyDate},
        {"050314", "ddmmyy", kEmptyDate},
        // No code: the current date format.
        {"05.03.2014", "", D(2014, 3, 5)},
        {"5.3.14", "", D(2014, 3, 5)},
        {"31.02.2014", "", kEmptyDate},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse_Date(c.text, c.code, DateFormat::German), c.date)
            << c.text << " " << c.code;
    }
    // Read in the German order, the same text would be 3 May, so this shows that the format
    // reaches the reader when no code is given.
    EXPECT_EQ(Parse_Date("03/05/2014", "", DateFormat::American), D(2014, 3, 5));
}

TEST(DateTexts, DateFormatFromTheRegionalPattern) {
    // "d/M/yyyy" is close to two known patterns but equals neither: DMY wants doubled letters and
    // AMERICAN wants the month first. It therefore gets the default, as do the ISO pattern and the
    // empty one.
    struct Case {
        const char* pattern;
        const char* name;
    } cases[] = {
        {"dd.MM.yyyy", "GERMAN"}, {"dd.MM.yy", "GERMAN"},   {"dd/MM/yyyy", "DMY"},
        {"dd/MM/yy", "DMY"},      {"M/d/yyyy", "AMERICAN"}, {"M/d/yy", "AMERICAN"},
        {"d-M-yyyy", "ITALIAN"},  {"d-M-yy", "ITALIAN"},    {"d/M/yyyy", "GERMAN"},
        {"yyyy-MM-dd", "GERMAN"}, {"MM/dd/yyyy", "GERMAN"}, {"", "GERMAN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateFormatForPattern(c.pattern), c.name) << c.pattern;
}

}  // namespace
}  // namespace portiva
