/*
 * Drives the price box, the date box, the menu, the base and work forms and the month dialog with
 * synthetic keys and clicks, then checks their texts, values and messages. Tests with no interest
 * in messages use a bare `FormContext`; those that follow an error use `FormRunner`, whose
 * recording user interface keeps the messages. The date box fixture swaps the calendar for a
 * function that records its options and returns a preset answer, so no dialog blocks the test. The
 * month dialog gets a fixed today and therefore does not depend on the day the test runs.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "runner/core/runner_error.h"
#include "runner/forms/base_forms.h"
#include "runner/forms/date_box.h"
#include "runner/forms/form_test_support.h"
#include "runner/forms/month_form.h"
#include "runner/forms/pchar.h"
#include "runner/forms/pos_menu_form.h"
#include "runner/forms/price_box.h"
#include "runner/util/calendar.h"

namespace portiva {
namespace {

xbase::Value dateValue(int y, int m, int d) {
    return xbase::Value::date(MakeDate(y, m, d));
}

// "Hallo" needs 5 bytes plus the NUL, so 6 is the least size; the block may be larger. An empty
// text still owns a block of 1 byte, whereas a released string has address 0, size 0 and a value
// without even the NUL.
TEST(PChar, BlockHoldsTextAndNul) {
    PChar p("Hallo");
    EXPECT_GE(p.GetAllocSize(), 6u);
    EXPECT_EQ(p.GetValue(), std::string("Hallo\0", 6));
    EXPECT_NE(p.GetAddr(), 0u);
    p.SetValue("");
    EXPECT_EQ(p.GetAllocSize(), 1u);
    EXPECT_EQ(p.GetValue(), std::string(1, '\0'));
    p.ReleaseString();
    EXPECT_EQ(p.GetAddr(), 0u);
    EXPECT_EQ(p.GetAllocSize(), 0u);
    EXPECT_EQ(p.GetValue(), "");
}

// Of "-12+3.456" the signs are dropped and the third decimal is refused, which leaves 123.45.
// Without a point the box stops after five digits, so "1234567" ends as 12345.
TEST(PriceBox, SignsSwallowedDigitsKeptF4Called) {
    FormContext none;
    PriceBox box(none);
    int f4 = 0;
    box.F4Pressed = [&] { ++f4; };
    QTest::keyClicks(&box, "-12+3.456");
    EXPECT_EQ(box.text(), "123.45");
    EXPECT_DOUBLE_EQ(box.value(), 123.45);
    QTest::keyClick(&box, Qt::Key_F4);
    EXPECT_EQ(f4, 1);
    box.clear();
    QTest::keyClicks(&box, "1234567");
    EXPECT_EQ(box.text(), "12345");
}

TEST(PosMenuForm, FunctionKeysWithoutModifiersOnly) {
    FormContext none;
    PosMenuForm form(none);
    std::vector<int> clicked;
    // `i` is captured by value, since each action runs long after the loop has moved on; `clicked`
    // must be captured by reference to collect the numbers.
    for (int i = 1; i <= 12; ++i)
        form.button(i)->setAction([&clicked, i] { clicked.push_back(i); });
    form.show();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::vector<int> expected;
    } cases[] = {
        {Qt::Key_F5, Qt::ControlModifier, {}}, {Qt::Key_F5, Qt::ShiftModifier, {}},
        {Qt::Key_F5, Qt::NoModifier, {5}},     {Qt::Key_F1, Qt::NoModifier, {}},
        {Qt::Key_F12, Qt::NoModifier, {12}},   {Qt::Key_Escape, Qt::NoModifier, {1}},
        {Qt::Key_Escape, Qt::AltModifier, {}},
    };
    // The keys go to button 3, yet F5 fires button 5 and Escape button 1: the key picks the
    // button, not the focus. F1 fires nothing, and a modifier blocks both the function keys and
    // Escape.
    for (const Case& c : cases) {
        clicked.clear();
        QTest::keyClick(form.button(3), c.key, c.mods);
        EXPECT_EQ(clicked, c.expected) << QTest::toString(c.key) << " " << int(c.mods);
    }
    // Escape works through button 1, so it does nothing once that button is disabled.
    form.button(1)->setEnabled(false);
    clicked.clear();
    QTest::keyClick(form.button(3), Qt::Key_Escape);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(form.button(2)->size(), QSize(170, 35));
}

TEST(PosMenuForm, ErrorInAButtonShowsTheMenuMessage) {
    FormRunner r;
    PosMenuForm form(r.forms);
    form.button(4)->setAction([] { throw RunnerError(1098, "kaputt", "MENU"); });
    form.show();
    QTest::keyClick(&form, Qt::Key_F4);
    ASSERT_EQ(r.ui.texts("message").size(), 1u);
    // The text is single-byte, with \xFC for ü. Each hex escape ends where it should because the
    // next letter, p or h, is not a hex digit.
    EXPECT_EQ(r.ui.texts("message")[0],
              "Schwerer Fehler: Men\xFCpunkt kann nicht ausgef\xFChrt werden!");
    EXPECT_EQ(r.ui.calls().back().title, "Taldor Cashpoint");
    // The menu deals with the error itself; it does not reach the global handler, which would have
    // set `lasterror`.
    EXPECT_EQ(r.context.globals().lasterror, 0);
}

// `guarded` returns false when the function threw and true when it ran through, for a
// `RunnerError` as well as an `xbase::Error`. The first half has an application object to report
// to, the second has none.
TEST(BaseForm, ErrorsGoToTheApplicationObjectOrAreDropped) {
    FormRunner r;
    baseform form(r.forms);
    form.setObjectName("frmKasse");
    EXPECT_FALSE(
        form.guarded("FRMKASSE.INIT", [] { throw RunnerError(1234, "x", "FRMKASSE.INIT", 17); }));
    EXPECT_EQ(r.app.nerror, 1234);
    ASSERT_EQ(r.ui.texts("message").size(), 1u);
    EXPECT_EQ(r.ui.texts("message")[0],
              "ERROR 1234 at Line 17\rMethod:    FRMKASSE.INIT\rClass:     frmKasse");
    // Silence suppresses only the message: the number still arrives in `nerror`, and the count of
    // messages stays at 1.
    r.app.lsilent = true;
    EXPECT_FALSE(form.guarded("M", [] { throw xbase::Error(12, "Variable"); }));
    EXPECT_EQ(r.app.nerror, 12);
    EXPECT_EQ(r.ui.texts("message").size(), 1u);

    FormContext none;
    // With no application object the error is dropped, and the form goes on to run the next
    // function normally.
    baseform alone(none);
    bool after = false;
    EXPECT_FALSE(alone.guarded("M", [] { throw xbase::Error(5, "x"); }));
    EXPECT_TRUE(alone.guarded("M", [&] { after = true; }));
    EXPECT_TRUE(after);
    EXPECT_EQ(alone.minimumSize(), QSize(794, 544));
    alone.setFormset("merch");
    EXPECT_EQ(alone.maximumSize(), QSize(1024, 800));
}

// Both keys close the form, so visibility alone does not tell them apart; `accepted()` does.
TEST(WorkForm2, EscapeAbortsF12Confirms) {
    for (auto [key, ok] : {std::pair{Qt::Key_Escape, false}, std::pair{Qt::Key_F12, true}}) {
        FormContext none;
        WorkForm2 form(none);
        form.show();
        QTest::keyClick(&form, key);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.accepted(), ok);
        EXPECT_EQ(form.okButton()->text(), "  OK");
        EXPECT_EQ(form.abortButton()->text(), "Abort");
    }
}

// A date box whose calendar is recorded instead of shown.
struct DateBoxFixture : ::testing::Test {
    FormContext none;
    DateBox box{none};
    xbase::Value source = xbase::Value::null();
    std::vector<MonthOptions> opened;
    // Stays empty unless a test sets it, which stands for a calendar closed without a choice.
    std::optional<QDate> answer;

    void SetUp() override {
        box.setCalendar([this](const MonthOptions& o) {
            opened.push_back(o);
            return answer;
        });
        // Both functions work on the fixture's `source` itself, so a test can change it beforehand
        // and read afterwards what the box wrote.
        box.setSource({[this] { return source; }, [this](const xbase::Value& v) { source = v; }});
    }
};

// An emptied box is not the same as one with a date outside the limits: the latter falls back on
// the source's date, the former opens nothing by F4, Alt+Down or double click.
TEST_F(DateBoxFixture, ClearedBoxOverADateInTheSourceOpensNoCalendar) {
    source = dateValue(2026, 3, 5);
    // `SetUp` connected the box while `source` was still null; connecting it again brings the new
    // date into the box.
    box.setSource({[this] { return source; }, [this](const xbase::Value& v) { source = v; }});
    EXPECT_EQ(box.text(), "05.03.2026");
    box.clear();
    QTest::keyClick(&box, Qt::Key_F4);
    QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
    QTest::mouseDClick(&box, Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
}

TEST_F(DateBoxFixture, CalendarShowsTheBoxDateWithinLimitsElseTheSource) {
    source = dateValue(2026, 3, 5);
    box.mindate = QDate(2026, 1, 1);
    box.maxdate = QDate(2026, 6, 30);
    // The limits run from 1 January to 30 June 2026. 10 May lies within and is shown; 10 August is
    // too late and 31 December 2025 too early, so both give way to the source's 5 March.
    struct Case {
        const char* typed;
        QDate shown;
    } cases[] = {
        {"10052026", QDate(2026, 5, 10)},
        {"10082026", QDate(2026, 3, 5)},
        {"31122025", QDate(2026, 3, 5)},
    };
    for (const Case& c : cases) {
        opened.clear();
        box.clear();
        QTest::keyClicks(&box, c.typed);
        QTest::keyClick(&box, Qt::Key_F4);
        ASSERT_EQ(opened.size(), 1u) << c.typed;
        EXPECT_EQ(dateOfValue(opened[0].date), c.shown) << c.typed;
        EXPECT_EQ(opened[0].mindate, box.mindate);
    }
    // A chosen day must reach both the box and the source.
    answer = QDate(2026, 4, 1);
    QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(box.text(), "01.04.2026");
    EXPECT_EQ(source.julianDay(), MakeDate(2026, 4, 1));
}

// A date with time keeps its own day even at 23:59:59, with no rounding up. Numbers and texts are
// not converted, even when they read like a date.
TEST_F(DateBoxFixture, ValuesOtherThanDates) {
    struct Case {
        xbase::Value value;
        QString text;
    } cases[] = {
        {dateValue(2024, 2, 29), "29.02.2024"},
        {xbase::Value::dateTime(DandT2Dt(MakeDate(2024, 7, 1), "23:59:59")), "01.07.2024"},
        {xbase::Value::numeric(20240701), ""},
        {xbase::Value::character("01.07.2024"), ""},
        {xbase::Value::date(kEmptyDate), ""},
    };
    for (const Case& c : cases) {
        box.setValue(c.value);
        // For an invalid date the box's text is ignored and counted as empty, so the table needs
        // no text for that state.
        EXPECT_EQ(box.date().isValid() ? box.text() : QString(), c.text);
    }
    // Without the century only two digits survive: 1979 is shown as 79 and read back as 2079.
    box.setCentury(DateBox::Off);
    box.setDate(QDate(1979, 12, 31));
    EXPECT_EQ(box.text(), "31.12.79");
    EXPECT_EQ(box.date(), QDate(2079, 12, 31));
    // Reads as 31 February 99, a day that does not exist, so the box has no valid date.
    box.setText("310299");
    EXPECT_FALSE(box.date().isValid());
}

TEST(MonthForm, StartsTodayOnTheFirstAndKeepsTheLimits) {
    const auto today = [] { return QDate(2026, 1, 31); };
    MonthForm plain({"Anfangs-Datum", xbase::Value::null(), {}, {}, true, true, true}, today);
    // With no date given, the start is the first of today's month: 31 January becomes 1 January.
    EXPECT_EQ(plain.calendar()->selectedDate(), QDate(2026, 1, 1));
    EXPECT_EQ(plain.height(), 187);
    EXPECT_EQ(plain.windowTitle(), "Anfangs-Datum");
    EXPECT_EQ(plain.calendar()->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);

    // The given date is the last day the limits allow and must be kept as it is. Without the today
    // line the dialog is 187 - 170 = 17 pixels lower.
    MonthForm limited(
        {"", dateValue(2026, 2, 28), QDate(2026, 2, 1), QDate(2026, 2, 28), false, false, true},
        today);
    EXPECT_EQ(limited.height(), 170);
    EXPECT_EQ(limited.todayLine(), nullptr);
    EXPECT_EQ(limited.calendar()->selectedDate(), QDate(2026, 2, 28));
    EXPECT_EQ(limited.calendar()->maximumDate(), QDate(2026, 2, 28));
    EXPECT_EQ(limited.calendar()->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
}

TEST(MonthForm, EnterStoresEscapeDoesNotTodayLineStoresToday) {
    const auto today = [] { return QDate(2026, 12, 21); };
    const MonthOptions options{"", dateValue(2026, 5, 10), {}, {}, true, true, false};
    {
        MonthForm form(options, today);
        form.show();
        // Return has to go to the calendar's inner day view, which Qt exposes only by its object
        // name; the assertion stops the test if that name finds nothing.
        QWidget* view = form.calendar()->findChild<QWidget*>("qt_calendar_calendarview");
        ASSERT_NE(view, nullptr);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(form.chosen());
        EXPECT_EQ(*form.chosen(), QDate(2026, 5, 10));
    }
    {
        MonthForm form(options, today);
        form.show();
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.chosen());
    }
    {
        MonthForm form(options, today);
        form.show();
        // The point at y = 178 lies in the today line, which starts at 170. With Shift the double
        // click is ignored; without it, today is stored in place of the 10 May passed in.
        QTest::mouseDClick(&form, Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 178));
        EXPECT_FALSE(form.chosen());
        QTest::mouseDClick(&form, Qt::LeftButton, Qt::NoModifier, QPoint(50, 178));
        ASSERT_TRUE(form.chosen());
        EXPECT_EQ(*form.chosen(), QDate(2026, 12, 21));
    }
}

}  // namespace
}  // namespace portiva
