/*
 * Tests the filter panels against small tables written for every test. The tests of conditions
 * fill the process-wide inputs or the panel's dates, call `CheckFilter`, and compare result, text
 * and status messages; `selected` then runs the accepted condition as the filter of the sales
 * table and counts the records left. The expected counts therefore rest on how `SetUp` spreads its
 * thirty records. The other tests drive the boxes with keys, focus changes and button clicks.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "runner/forms/date_box.h"
#include "runner/forms/filter_panels.h"
#include "runner/forms/form_test_support.h"
#include "runner/util/calendar.h"
#include "tests/support/installation_tables.h"

namespace portiva {
namespace {

using samples::Row;
using xbase::Value;

Value text(const char* s) {
    return Value::character(s);
}

// Master tables and a small sales table: group, supplier, branch, collection, sale date.
struct PanelFixture : ::testing::Test {
    FormRunner r;

    void SetUp() override {
        const std::string dir = r.context.globals().datdir;
        samples::writeProductGroupTable(dir + "prowar.dbf");
        samples::writeBranchTable(dir + "profil.dbf");
        samples::writeTable(dir + "prolief.dbf", "codnr C(3), codbez C(30)",
                            {{{"codnr", text("L01")}, {"codbez", text("Stoffwerk")}},
                             {{"codnr", text("L02")}, {"codbez", text("Schuhhaus")}}},
                            {{"codnr", "codnr"}});
        samples::writeTable(dir + "prokoll.dbf", "codnr C(2), codbez C(30)",
                            {{{"codnr", text("A1")}, {"codbez", text("Fruehjahr")}},
                             {{"codnr", text("B2")}, {"codbez", text("Herbst")}},
                             {{"codnr", text("C3")}, {"codbez", text("Winter")}}},
                            {{"codnr", "codnr"}});
        std::vector<Row> sales;
        // Each group falls on 10 of the 30 records, each supplier on 15, and each branch on a
        // block of 10. Collections change every third record, so A1 gets records 0-2, 9-11, 18-20
        // and 27-29, which is 12, and B2 and C3 get 9 each. The dates give one record a day from 1
        // to 30 May.
        const char* groups[] = {"  1", "  5", " 10"};
        // The codes mix zero and blank padding, so a range over them works only when compared as
        // numbers: as text, "002" sorts after " 12".
        const char* branches[] = {"001", "002", " 12"};
        const char* collections[] = {"A1", "B2", "C3"};
        for (int i = 0; i < 30; ++i) {
            sales.push_back({{"warengr", text(groups[i % 3])},
                             {"lieferant", text(i % 2 ? "L01" : "L02")},
                             {"filiale", text(branches[i / 10])},
                             {"kollektion", text(collections[(i / 3) % 3])},
                             {"ausgang", Value::date(MakeDate(2026, 5, 1 + i))}});
        }
        samples::writeTable(dir + "sales.dbf",
                            "warengr C(3), lieferant C(3), filiale C(3), kollektion C(2), "
                            "ausgang D",
                            sales, {});
        r.context.session().use(dir + "sales.dbf", "sales");
    }

    // The sales records the panel's condition selects.
    int selected(const cwInp& panel) {
        xbase::WorkArea& area = *r.context.session().area("sales");
        r.context.session().select(area.number());
        // Set before `goTop`, so that the walk starts on the first matching record.
        area.setFilter(panel.cfilterexpr);
        int n = 0;
        for (area.goTop(); !area.eof(); area.skip())
            ++n;
        // Without this the filter would stay on the shared work area after the count. The area
        // itself stays selected.
        area.setFilter(std::nullopt);
        return n;
    }

    RangeFilters& inputs() { return r.context.globals().filters; }
};

TEST_F(PanelFixture, CodeRangesGiveTheRangeFiltersTextsAndMessages) {
    // A single code is shown with its name brought to 15 characters, so "Stoffwerk" gets six
    // blanks. Up to "  5" takes groups "  1" and "  5", 20 records; branches from "  2" to " 12"
    // take "002" and " 12", also 20. In a refused case `records` is not compared, because the
    // condition is not run. The umlaut in the messages is the single byte E4, not UTF-8.
    struct Case {
        const char* panel;
        const char* from;
        const char* to;
        bool ok;
        std::string text;
        int records;
        std::string message;
    } cases[] = {
        {"cwWar", "   ", "   ", true, "Alle", 30, ""},
        {"cwWar", "  5", "   ", true, "  5 Herrenhosen lan", 10, ""},
        {"cwWar", "  7", "   ", false, "  7", 0, "Warengruppe nicht in den Stammdaten!"},
        {"cwWar", " 10", "  9", false, "von  10 bis   9", 0,
         "Warengruppenbereich falsch gew\xE4hlt!"},
        {"cwWar", "   ", "  5", true, "bis   5", 20, ""},
        {"cwLie", "L01", "L01", true, "L01 Stoffwerk      ", 15, ""},
        {"cwLie", "L02", "L01", false, "von L02 bis L01", 0,
         "Lieferantenbereich falsch gew\xE4hlt!"},
        {"cwFil", "   ", "   ", true, "Alle", 30, ""},
        {"cwFil", "   ", " 12", true, "bis  12", 30, ""},
        {"cwFil", "002", "   ", true, "002 Filiale Hafen  ", 10, ""},
        {"cwFil", "  2", " 12", true, "von   2 bis  12", 20, ""},
        {"cwFil", " 12", "  2", false, "von  12 bis   2", 0, "Filialbereich falsch gew\xE4hlt!"},
        {"cwFil", "099", "   ", false, "099", 0, "Filiale nicht in den Stammdaten!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " " + c.from + "-" + c.to);
        // A fresh recorder for each case, so that the first message and call read below cannot
        // come from an earlier refusal.
        r.ui = RecordingUserInterface();
        std::unique_ptr<cwInp> panel;
        const std::string name = c.panel;
        if (name == "cwWar") {
            inputs().vonwar = c.from, inputs().biswar = c.to;
            panel = std::make_unique<cwWar>(r.forms);
        } else if (name == "cwLie") {
            inputs().vonlie = c.from, inputs().bislie = c.to;
            panel = std::make_unique<cwLie>(r.forms);
        } else {
            inputs().vonfil = c.from, inputs().bisfil = c.to;
            panel = std::make_unique<cwFil>(r.forms);
        }
        EXPECT_EQ(panel->CheckFilter(), c.ok);
        EXPECT_EQ(panel->cfiltertext, c.text);
        if (c.ok) {
            EXPECT_EQ(selected(*panel), c.records) << panel->cfilterexpr;
        }
        const auto messages = r.ui.texts("status");
        EXPECT_EQ(messages.empty() ? "" : messages[0], c.message);
        if (!messages.empty()) {
            EXPECT_EQ(r.ui.calls()[0].timeout, 60);
        }
        // The process-wide outputs are not the panel's to change.
        EXPECT_EQ(inputs().wafilter, ".T.");
        EXPECT_EQ(inputs().fifilter, ".T.");
        EXPECT_EQ(inputs().xwar, "");
    }
    // The last product group case left "  5" in `biswar`, so both ends are blanked before the
    // check with `canempty` set.
    inputs().vonwar = inputs().biswar = "   ";
    cwWar empty(r.forms);
    EXPECT_TRUE(empty.CheckFilter(true));
    EXPECT_EQ(empty.cfilterexpr, ".T.");
}

TEST_F(PanelFixture, CollectionsJoinedByCommas) {
    cwKol panel(r.forms);
    EXPECT_TRUE(panel.CheckFilter());
    EXPECT_EQ(panel.cfilterexpr, ".T.");
    EXPECT_EQ(panel.cfiltertext, "Alle");
    // The panel already exists, so the next check has to read the inputs afresh. The blank second
    // collection must leave no gap in the text.
    inputs().koll1 = "A1";
    inputs().koll3 = "C3";
    inputs().koll5 = "B2";  // beyond the panel's four boxes
    EXPECT_TRUE(panel.CheckFilter());
    EXPECT_EQ(panel.cfiltertext, "A1, C3");
    // A1 has 12 records and C3 has 9, which makes 21; if `koll5` counted, B2 would bring it to 30.
    EXPECT_EQ(selected(panel), 21);
    EXPECT_EQ(inputs().kofilter, ".T.");
}

TEST_F(PanelFixture, SalePeriod) {
    // Both ends belong to the period: 2 to 4 May gives 3 records, and from 21 May gives the 10
    // days up to 30 May.
    struct Case {
        QDate from, to;
        bool ok;
        std::string text;
        int records;
    } cases[] = {
        {{}, {}, true, "Gesamtzeit", 30},
        {QDate(2026, 5, 21), {}, true, "ab 21.05.2026", 10},
        {{}, QDate(2026, 5, 10), true, "bis 10.05.2026", 10},
        {QDate(2026, 5, 2), QDate(2026, 5, 4), true, "vom 02.05.2026 bis 04.05.2026", 3},
        {QDate(2026, 5, 10), QDate(2026, 5, 1), false, "vom 10.05.2026 bis 01.05.2026", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        r.ui = RecordingUserInterface();
        cwAus panel(r.forms);
        panel.date1 = c.from;
        panel.date2 = c.to;
        EXPECT_EQ(panel.CheckFilter(), c.ok);
        EXPECT_EQ(panel.cfiltertext, c.text);
        if (c.ok) {
            EXPECT_EQ(selected(panel), c.records) << panel.cfilterexpr;
        }
        const auto messages = r.ui.texts("status");
        // The whole list is compared, so a refusal must give exactly one message and an accepted
        // period none.
        EXPECT_EQ(messages, c.ok ? std::vector<std::string>{}
                                 : std::vector<std::string>{"Falscher Datumsbereich!"});
    }
}

TEST_F(PanelFixture, SalePeriodBoxesAndGesamtzeit) {
    cwAus panel(r.forms);
    EXPECT_EQ(panel.fromBox()->caption, "Anfangs-Datum");
    EXPECT_EQ(panel.toBox()->caption, "End-Datum");
    EXPECT_TRUE(panel.toBox()->starttoday);
    // Typed without dots, day first: 03, 05, 2026 becomes 3 May 2026.
    QTest::keyClicks(panel.fromBox(), "03052026");
    QTest::keyClick(panel.fromBox(), Qt::Key_Return);
    EXPECT_EQ(panel.date1, QDate(2026, 5, 3));
    // The button copies these two dates into the period, so they must be set before the click.
    panel.alltimemin = QDate(2020, 1, 1);
    panel.alltimemax = QDate(2030, 12, 31);
    panel.clearButton()->click();
    EXPECT_EQ(panel.clearButton()->text(), "Gesamtzeit");
    EXPECT_EQ(panel.fromBox()->text(), "01.01.2020");
    EXPECT_EQ(panel.date2, QDate(2030, 12, 31));
}

TEST_F(PanelFixture, FilterBoxWritesTheTypedCodeOnLeaving) {
    cwWar panel(r.forms);
    panel.show();
    panel.activateWindow();
    // Focus changes take effect only in an active window, and the cases below depend on the first
    // box losing the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    cwFilterBox* box = panel.box(1);
    EXPECT_EQ(box->count(), 4);  // the free row and three groups
    struct Case {
        const char* typed;
        std::string bound;
    } cases[] = {
        {"zz9", "ZZ9"},  // not in the list, upper-cased
        {"q", "Q  "},    // padded
        {"5", "  5"},    // names a listed code
        {"a-b", "AB "},  // letters and digits only
    };
    for (const Case& c : cases) {
        box->setFocus();
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), c.typed);
        QTest::keyClick(box->lineEdit(), Qt::Key_F5);
        // Takes the focus from the first box; the input is compared only after that. The next
        // round has to fetch the focus back and clear the old entry.
        panel.box(2)->setFocus();
        EXPECT_EQ(inputs().vonwar, c.bound) << c.typed;
    }
    // The last case left "AB " in the input, so the blanks expected next can only come from the
    // click.
    panel.clearButton()->click();
    EXPECT_EQ(inputs().vonwar, "   ");
    EXPECT_EQ(panel.clearButton()->toolTip(), "Alle Warengruppen");
}

}  // namespace
}  // namespace portiva
