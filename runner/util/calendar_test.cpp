/*
 * Checks the calendar functions against known dates, chosen mostly at the edges: leap days, ends
 * of years and months, Sundays and Mondays, and the year 1980. Expected dates are built with D,
 * which calls the engine's conversion directly and so does not depend on the functions under test.
 */
#include "runner/util/calendar.h"

#include <gtest/gtest.h>

#include "xbase/expr/value.h"

namespace portiva {
namespace {

JulianDay D(int y, int m, int d) {
    return xbase::julianDayFromCivil(y, m, d);
}

TEST(Calendar, BoundariesOfYearMonthAndWeek) {
    EXPECT_EQ(fDoY(D(2016, 2, 29)), D(2016, 1, 1));
    EXPECT_EQ(lDoY(D(2016, 2, 29)), D(2016, 12, 31));
    EXPECT_EQ(fDoM(D(2016, 2, 17)), D(2016, 2, 1));
    EXPECT_EQ(lDoM(D(2016, 2, 17)), D(2016, 2, 29));
    // 2100 is divisible by 100 but not by 400, so its February has 28 days.
    EXPECT_EQ(lDoM(D(2100, 2, 1)), D(2100, 2, 28));
    EXPECT_EQ(nDoY(D(2016, 12, 31)), 366);
    EXPECT_EQ(nDoY(D(2015, 12, 31)), 365);
    EXPECT_EQ(nDoY(D(2014, 3, 5)), 64);
    // 7 March 2021 is a Sunday: its week began on Monday the 1st.
    EXPECT_EQ(fDoW(D(2021, 3, 7)), D(2021, 3, 1));
    EXPECT_EQ(lDoW(D(2021, 3, 7)), D(2021, 3, 7));
    EXPECT_EQ(fDoW(D(2021, 3, 1)), D(2021, 3, 1));
    EXPECT_EQ(lDoW(D(2021, 3, 1)), D(2021, 3, 7));
    // These functions share one signature, so a single loop covers the empty date; nDoY returns a
    // day count and is tested separately.
    for (auto f : {fDoY, lDoY, fDoM, lDoM, fDoW, lDoW, Cor2000})
        EXPECT_EQ(f(kEmptyDate), 0);
    EXPECT_EQ(nDoY(kEmptyDate), 0);
}

// The cases sit around New Year. Monday 31 December 2018 has its Thursday on 3 January 2019 and is
// in week 1; Sunday 3 January 2016 has its Thursday on 31 December 2015 and is in week 53.
TEST(Calendar, IsoWeeks) {
    struct Case {
        int y, m, d, week;
    } cases[] = {
        {2021, 1, 1, 53},   {2021, 1, 4, 1},  {2020, 12, 31, 53}, {2018, 12, 31, 1},
        {2015, 12, 31, 53}, {2016, 1, 3, 53}, {2016, 1, 4, 1},    {2014, 3, 5, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WoD(D(c.y, c.m, c.d)), c.week) << c.y << c.m << c.d;
}

TEST(Calendar, GermanWeekdayNames) {
    EXPECT_EQ(XCDOW(D(2021, 1, 1)), "Freitag");
    EXPECT_EQ(XCDOW(D(2021, 3, 7)), "Sonntag");
    EXPECT_EQ(XCDOW(D(2021, 3, 1)), "Montag");
    EXPECT_EQ(XCDOW(kEmptyDate), "");
}

TEST(Calendar, Cor2000MovesYearsBefore1980) {
    EXPECT_EQ(Cor2000(D(1950, 6, 15)), D(2050, 6, 15));
    EXPECT_EQ(Cor2000(D(1904, 2, 29)), D(2004, 2, 29));
    EXPECT_EQ(Cor2000(D(1979, 12, 31)), D(2079, 12, 31));
    EXPECT_EQ(Cor2000(D(1980, 1, 1)), D(1980, 1, 1));
    // Tests the 28th, since 1800 has no leap day; the result stays in 1900, one century on.
    EXPECT_EQ(Cor2000(D(1800, 2, 29 - 1)), D(1900, 2, 28));
}

TEST(Calendar, MakesDatesAndDateTimes) {
    EXPECT_EQ(MakeDate(2014, 2, 30), kEmptyDate);
    EXPECT_EQ(MakeDate(2014, 13, 1), kEmptyDate);
    EXPECT_EQ(MakeDate(2016, 2, 29), D(2016, 2, 29));
    const JulianDay d = D(2014, 3, 5);
    EXPECT_EQ(DandT2Dt(d, "17:04"), dateTimeOf(d, 17 * 3600 + 4 * 60));
    EXPECT_EQ(DandT2Dt(d, "17:04:09"), dateTimeOf(d, 17 * 3600 + 4 * 60 + 9));
    EXPECT_EQ(DandT2Dt(d, "25:00"), kEmptyDateTime);
    // An hour without minutes is refused, unlike a time without seconds above.
    EXPECT_EQ(DandT2Dt(d, "17"), kEmptyDateTime);
    EXPECT_EQ(DandT2Dt(kEmptyDate, "17:04"), kEmptyDateTime);
    EXPECT_EQ(MakeDatTim(d, "01:02:03"), dateTimeOf(d, 3723));
    // Whatever stands at the positions counts, even past a day.
    EXPECT_EQ(MakeDatTim(d, "30:00:00"), dateTimeOf(d + 1, 6 * 3600));
    EXPECT_EQ(dateTimeFromUnix(0), dateTimeOf(D(1970, 1, 1), 0));
}

}  // namespace
}  // namespace portiva
