// The grid classes on small tables made by the tests, through the table model: incremental
// search, the sortable header, the sum box, the picker list, the navigator and the data page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "runner/forms/basegrid.h"
#include "runner/forms/brow_sum_box.h"
#include "runner/forms/brow_title.h"
#include "runner/forms/cdatasheet.h"
#include "runner/forms/forms_test_support.h"
#include "runner/forms/grid_popup.h"
#include "runner/forms/ingrid.h"
#include "runner/forms/navigator.h"
#include "runner/ui/qt_text.h"
#include "xbase/session/session.h"

namespace portiva {
namespace {

using testing::FormsWorld;

// A form with the grid `datagrid` over `namen` (columns name, nr) ordered by NAME, and a
// search box on each column.
struct NamesForm {
    // The order is chosen and the pointer set to the top before the grid takes its source, so each
    // test starts on AA0000, record 1. The boxes are hidden because the grid's cells stand in for
    // them; keys are sent to the grid.
    explicit NamesForm(FormsWorld& w)
        : world(w), grid(w.context, &form), box1(w.context, &form), box2(w.context, &form) {
        w.openNames();
        w.runner->session().area("namen")->indexes().setOrder("NAME");
        w.runner->session().area("namen")->goTop();
        grid.setObjectName("datagrid");
        grid.setGeometry(20, 30, 400, 300);
        EXPECT_TRUE(grid.setRecordSource("namen", {{" Name", "name"}, {" Nr", "nr"}}));
        box1.attach(&grid, 1);
        box2.attach(&grid, 2);
        box1.hide();
        box2.hide();
        form.resize(500, 400);
        form.show();
    }
    // Fetched by name because openNames leaves `prolag` as the current area.
    xbase::WorkArea& names() { return *world.runner->session().area("namen"); }
    std::string currentName() {
        return names().eof() ? std::string() : trimmed(names().value("name").text());
    }
    // The field is C(20), so values come padded with blanks that would break comparisons.
    static std::string trimmed(std::string s) {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    }
    // Sends a key press with key code 0 and only a text, which allows characters such as umlauts.
    // It goes straight to the grid, whichever widget has the focus.
    void type(const QString& text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(&grid, &press);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&grid, k, m); }

    FormsWorld& world;
    // The form is declared before its children, so they are destroyed first and take themselves
    // off it; otherwise the form would try to delete members.
    QWidget form;
    basegrid grid;
    ingrid box1, box2;
};

// Pauses of up to 1.9 seconds continue the search and 2.5 or more start a new one. The third case
// spreads its keys over 3.8 seconds and still continues, so the interval counts from the latest
// key, not the first.
TEST(ingrid, TypedKeysSearchWithinTheIntervalAndStartAnewAfterIt) {
    struct Step {
        double pause;      // seconds before the key
        const char* keys;  // typed text, "\b" back space
    };
    struct Case {
        std::vector<Step> steps;
        const char* search;  // the search text afterwards
        const char* record;  // the current record's name
        int bells;
    };
    // Names follow from the record formula: i = 26 gives letters 0 and 1, hence AB0026, and i = 1
    // gives BA0001, the first B in NAME order.
    const Case cases[] = {
        {{{0, "a"}, {1, "b"}}, "AB", "AB0026", 0},
        {{{0, "a"}, {3, "b"}}, "B", "BA0001", 0},
        {{{0, "a"}, {1.9, "b"}, {1.9, "\b"}}, "A", "AA0000", 0},
        {{{0, "b"}, {1, "0"}}, "B0", "BA0001", 0},   // none found: the held record again
        {{{0, "\b"}}, "", "AA0000", 1},              // empty: the bell, no search
        {{{0, "b"}, {2.5, "\b"}}, "", "BA0001", 1},  // after the interval: cleared, bell
        {{{0, "\xe4"}}, "\xc4", "AA0000", 0},        // ä searches Ä
        {{{0, "c"}, {0.5, "-"}}, "C-", "CA0002", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        FormsWorld w(10);
        NamesForm f(w);
        for (const Step& s : c.steps) {
            // The world's clock is moved by hand, so the pauses cost no real time.
            w.advance(s.pause);
            if (std::string(s.keys) == "\b") {
                f.key(Qt::Key_Backspace);
            } else {
                f.type(toQt(s.keys));
            }
        }
        EXPECT_EQ(f.box1.searchText(), c.search);
        EXPECT_EQ(f.currentName(), c.record);
        EXPECT_EQ(w.bells, c.bells);
        // The grid's current row and the work area's record pointer must name the same record
        // after every search.
        EXPECT_EQ(f.grid.tableModel()->recordAt(f.grid.currentIndex().row()), f.names().recno());
    }
}

TEST(ingrid, BackSpaceWithTheBellOffSoundsNothing) {
    FormsWorld w(10);
    NamesForm f(w);
    // With an empty search text Back Space would otherwise ring once, as the fifth case above
    // shows.
    w.context.bellOn = false;
    f.key(Qt::Key_Backspace);
    EXPECT_EQ(w.bells, 0);
}

TEST(ingrid, SwallowsMovesInTheRowCallsColumnenterOnEnterAndLetsOtherKeysThrough) {
    FormsWorld w(10);
    NamesForm f(w);
    QSignalSpy entered(&f.grid, &basegrid::columnEntered);
    f.grid.setCurcolumn(1);
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Tab, Qt::Key_Delete, Qt::Key_Left})
        f.key(k);
    EXPECT_EQ(f.grid.curcolumn(), 1);
    // Enter is reported as columnEntered with the column counted from 1.
    f.key(Qt::Key_Return);
    ASSERT_EQ(entered.size(), 1);
    EXPECT_EQ(entered[0][0].toInt(), 1);
    f.key(Qt::Key_Down);
    // 676 is 26 * 26, so both letters come round to A again and AA0676 follows AA0000.
    EXPECT_EQ(f.currentName(), "AA0676");  // the second name in NAME order
    // Model indexes count from 0, so column 1 here is reported as 2 below.
    const QPoint cell = f.grid.visualRect(f.grid.model()->index(2, 1)).center();
    QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_EQ(entered.size(), 2);
    EXPECT_EQ(entered[1][0].toInt(), 2);
}

TEST(ingrid, AnErrorInTheFormsColumnenterGoesToTheGlobalHandler) {
    FormsWorld w(10);
    NamesForm f(w);
    int calls = 0;
    // The slot throws on purpose. Qt does not support exceptions leaving an event handler, so the
    // grid has to catch it where the signal is emitted, for the key as well as for the double
    // click.
    QObject::connect(&f.grid, &basegrid::columnEntered, &f.grid, [&](int) {
        ++calls;
        throw xbase::Error(xbase::err::kVariableNotFound, "Variable nicht gefunden: NIX");
    });
    f.key(Qt::Key_Return);
    const QPoint cell = f.grid.visualRect(f.grid.model()->index(1, 0)).center();
    QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    // The first error must not stop the second entry from reaching the slot.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(w.lastError(), xbase::err::kVariableNotFound);
}

TEST(ingrid, InactiveBoxesAndOtherColumnsLeaveKeysToTheGrid) {
    FormsWorld w(10);
    NamesForm f(w);
    // Column 1 is current, but its box is switched off, so the letter neither extends a search nor
    // moves the record.
    f.box1.lingridactive = false;
    f.type("b");
    EXPECT_EQ(f.box1.searchText(), "");
    EXPECT_EQ(f.currentName(), "AA0000");
}

TEST(ingrid, PreviewShowsTheSearchInTheHeaderUntilAnotherKey) {
    FormsWorld w(10);
    NamesForm f(w);
    f.box1.lsearchpreview = true;
    f.grid.setFocus();
    // Must come before typing: the caption remembered here is what the Down key puts back below,
    // with its leading blank.
    f.box1.gotFocus();  // the column got the focus: the caption is kept
    f.type("b");
    f.type("a");
    EXPECT_EQ(f.grid.model()->headerData(0, Qt::Horizontal).toString(), "BA");
    EXPECT_TRUE(f.box1.seekMode());
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.grid.model()->headerData(0, Qt::Horizontal).toString(), " Name");
}

TEST(ingrid, FocusLeavesSeekModeOrOrdersByTheOrderTag) {
    FormsWorld w(10);
    NamesForm f(w);
    // The two tags differ on purpose: the box sits on `nr` and orders by NR, but its typed keys
    // are sought through NAME.
    f.box2.cordertag = "NR";
    f.box2.cseektag = "NAME";
    f.grid.setCurcolumn(2);
    f.type("c");  // found CA0002 through the seek tag: seek mode
    EXPECT_EQ(f.currentName(), "CA0002");
    EXPECT_TRUE(f.box2.seekMode());
    // The first focus after a search only ends seek mode and keeps the NAME order, so the found
    // position is not lost to a new sort. The next one applies the order tag.
    f.box2.gotFocus();
    EXPECT_FALSE(f.box2.seekMode());
    EXPECT_EQ(f.names().indexes().orderName(), "NAME");
    f.box2.gotFocus();  // outside seek mode: the order tag
    EXPECT_EQ(f.names().indexes().orderName(), "NR");
    // Record 4000 has i = 3999 and therefore nr 4000 - 3999 = 1.
    EXPECT_EQ(f.grid.tableModel()->recordAt(0), 4000u);  // nr 1 first
}

TEST(ingrid, ALocateExpressionSearchesRecordByRecordFromTheTop) {
    FormsWorld w(10);
    NamesForm f(w);
    f.names().indexes().setOrder("");
    // The order was changed behind the grid's back, so its rows have to be read anew.
    f.grid.reloadRows();
    // Skips the two letters, leaving the digits to compare. Typing "002" fits 0020 in record 21
    // first, and the 7 then moves on to 0027 in record 28.
    f.box1.clocateexpression = "SUBSTR(name, 3)";
    f.type("0");
    f.type("0");
    f.type("2");
    f.type("7");
    EXPECT_EQ(f.currentName(), "BB0027");
    EXPECT_EQ(f.names().recno(), 28u);
}

// A header row with the tags NAME and NR over the names form.
struct TitledForm : NamesForm {
    // The tags are listed one per head, separated by semicolons, and head 1 is marked as sorted to
    // match the NAME order already set. The grid is attached last, when these settings are in
    // place.
    explicit TitledForm(FormsWorld& w) : NamesForm(w), title(w.context, &form) {
        title.setProperty("sorts", "NAME;NR");
        title.curhead = 1;
        title.setbold = true;
        title.setGrid(&grid);
    }
    BrowTitle title;
};

TEST(BrowTitle, AHeadSortsByItsTagAndTheSortedHeadClickedAgainOnlyActivatesItsCell) {
    FormsWorld w(10);
    TitledForm f(w);
    ASSERT_EQ(f.title.headCount(), 2);
    EXPECT_EQ(f.title.head(2)->width(), f.grid.columnWidth(1) - 1);
    // Leaves the first record, so that the remembered `noldrecno` can be told from the top of the
    // new order.
    f.grid.setCurrentIndex(f.grid.model()->index(5, 0));
    const std::uint32_t before = f.names().recno();

    f.title.head(2)->click();
    EXPECT_EQ(f.names().indexes().orderName(), "NR");
    EXPECT_EQ(f.title.cursort, "NR");
    EXPECT_EQ(f.title.curhead, 2);
    EXPECT_EQ(f.title.noldrecno, before);
    EXPECT_EQ(f.names().recno(), 4000u);  // the first record in NR order
    EXPECT_EQ(f.grid.currentIndex().row(), 0);
    const QAbstractItemModel& m = *f.grid.model();
    // Only the sorted head is coloured and bold, and only the box of its column goes on taking
    // keys.
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
              f.title.selcolor);
    EXPECT_TRUE(m.headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m.headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(f.box1.lingridactive);
    EXPECT_TRUE(f.box2.lingridactive);

    f.grid.setCurrentIndex(f.grid.model()->index(7, 0));
    const std::uint32_t row7 = f.names().recno();
    // A second sort would jump to the first record and overwrite `noldrecno`; both must stay as
    // they were.
    f.title.head(2)->click();  // already sorted: only the cell of column 2
    EXPECT_EQ(f.names().recno(), row7);
    EXPECT_EQ(f.grid.currentIndex().row(), 7);
    EXPECT_EQ(f.grid.curcolumn(), 2);
    EXPECT_EQ(f.title.noldrecno, before);

    // The flag belongs to head 2, so sorting by head 1 still goes to the first record.
    f.title.head(2)->gotobottom = true;
    f.title.Set_Column(1);
    EXPECT_EQ(f.names().indexes().orderName(), "NAME");
    EXPECT_EQ(f.names().recno(), 1u);
    f.title.Set_Column(3);  // no such head: nothing
    EXPECT_EQ(f.title.curhead, 1);
}

TEST(BrowTitle, AHeadWithoutTagOrColumnSortsNothing) {
    FormsWorld w(10);
    TitledForm f(w);
    f.title.setProperty("sorts", ";");
    // No head counts as sorted, so the click is not taken for a repeated one. It still activates
    // column 2, though the order stays NAME.
    f.title.curhead = 0;
    f.title.head(2)->click();
    EXPECT_EQ(f.names().indexes().orderName(), "NAME");
    EXPECT_EQ(f.grid.curcolumn(), 2);
    // Position 0 stands for no column, so this click leaves even the current column alone.
    f.title.head(1)->pos = 0;
    f.title.head(1)->click();
    EXPECT_EQ(f.grid.curcolumn(), 2);
}

TEST(BrowSumBox, LiesFivePixelsBelowItsColumn) {
    FormsWorld w(10);
    NamesForm f(w);
    f.grid.setColumnWidth(0, 50);
    f.grid.setColumnWidth(1, 60);
    struct Case {
        int pos, ofs, ext, left, width;
    };
    // The grid starts at x = 20. Column 1 gives 20 + 1 = 21, and column 2 gives 20 + 50 + 2 = 72.
    // With ofs 3 and ext 4 the box begins 2 pixels further left and is 60 + 4 = 64 wide.
    for (const Case& c : {Case{1, 1, 0, 21, 50}, Case{2, 1, 0, 72, 60}, Case{2, 3, 4, 70, 64}}) {
        BrowSumBox box(w.context, &f.form, c.pos, c.ofs);
        box.ext = c.ext;
        ASSERT_TRUE(box.place());
        EXPECT_EQ(box.x(), c.left) << c.pos << " " << c.ofs << " " << c.ext;
        EXPECT_EQ(box.width(), c.width);
        EXPECT_EQ(box.y(), 30 + 300 + 5);
        EXPECT_TRUE(box.isReadOnly());
        EXPECT_TRUE(box.alignment() & Qt::AlignRight);
    }
}

TEST(GridPopup, TheListSearchesKeysWithinASecondAndIgnoresZero) {
    FormsWorld w(10);
    w.openNames();
    QWidget form;
    GridPopup popup(w.context, &form);
    ASSERT_TRUE(popup.setListSource("namen", "name"));
    // Room for the 20 characters of the field in bold type plus 12 pixels.
    EXPECT_GE(popup.width(), 20 * QFontMetrics([&] {
                                      QFont f = popup.list()->font();
                                      f.setBold(true);
                                      return f;
                                  }())
                                         .averageCharWidth() +
                                 12);
    form.show();
    QTest::keyClick(popup.textBox(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(popup.listOpen());
    xbase::WorkArea& names = *w.runner->session().area("namen");
    struct Step {
        double pause;
        char key;
        const char* search;
        std::uint32_t record;
    };
    // A pause of exactly one second still continues the search, as "cB" shows; two seconds begin a
    // new one. The ignored "0" changes neither text nor record. The search text keeps the case
    // typed, although matching disregards it.
    const Step steps[] = {
        {0, '0', "", 1},                          // codes from 49: nothing
        {0, 'b', "b", 2},                         // BA0001
        {0.5, 'b', "bb", 28},                     // BB0027
        {0.5, '0', "bb", 28},  {2, 'c', "c", 3},  // a new search
        {1, 'B', "cB", 29},                       // CB0028, without regard to case
        {0.2, 'q', "cBq", 29},                    // none: the record stays
    };
    for (const Step& s : steps) {
        w.advance(s.pause);
        QTest::keyClick(popup.list(), s.key);
        EXPECT_EQ(popup.searchText(), s.search) << s.key;
        EXPECT_EQ(names.recno(), s.record) << s.key;
    }
    EXPECT_EQ(popup.textBox()->text().trimmed(), "CB0028");  // moving copies the entry
    QTest::keyClick(popup.list(), Qt::Key_Return);
    EXPECT_FALSE(popup.listOpen());
    EXPECT_EQ(popup.textBox()->text().trimmed(), "CB0028");
}

TEST(_Navigator, MovesTheGridsRecordPointerAndStopsAtBothEnds) {
    FormsWorld w(10);
    NamesForm f(w);
    // The navigator is given only the form; the test never hands it the grid.
    _Navigator nav(w.context, &f.form);
    struct Step {
        NavigatorMove move;
        const char* name;
    };
    // ZZ needs i = 675 plus a multiple of 676: 3379 is the last below 4000 and 2703 the one
    // before. Moves beyond either end leave the record where it is.
    const Step steps[] = {
        {NavigatorMove::Previous, "AA0000"}, {NavigatorMove::Next, "AA0676"},
        {NavigatorMove::Bottom, "ZZ3379"},   {NavigatorMove::Next, "ZZ3379"},
        {NavigatorMove::Previous, "ZZ2703"}, {NavigatorMove::Top, "AA0000"},
    };
    for (const Step& s : steps) {
        nav.button(s.move)->click();
        EXPECT_EQ(f.currentName(), s.name);
        EXPECT_EQ(f.grid.tableModel()->recordAt(f.grid.currentIndex().row()), f.names().recno());
    }
}

TEST(cDataSheet, IsHiddenAndDisabledUntilEnabledWithEveryControlInIt) {
    FormsWorld w(10);
    QWidget form;
    cDataSheet sheet(w.context, &form);
    // The controls are allocated with the sheet as parent, which deletes them.
    auto* box = new QLineEdit(&sheet);
    auto* popup = new GridPopup(w.context, &sheet);
    auto* grid = new basegrid(w.context, &sheet);
    ASSERT_TRUE(grid->setRecordSource("prolag", {{" IdentNr", "identnr"}}));
    auto* column = new ingrid(w.context, &sheet);
    column->attach(grid, 1);
    form.show();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(sheet.isEnabled());
    // Enabling reaches each control by its kind: the line edit and grid appear, while the popup's
    // list and the attached search box stay hidden.
    sheet.Enable();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(popup->list()->isVisible());  // the closed list stays closed
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(column->isVisible());  // the grid's cells are the box
    EXPECT_TRUE(column->isEnabled());
    sheet.Disable();
    EXPECT_FALSE(sheet.isVisible());
    // The children are disabled along with the sheet, not merely hidden with it.
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(column->isEnabled());
}

}  // namespace
}  // namespace portiva

namespace portiva {
namespace {

TEST(GridPopup, TheBellIsOffWhileTheControlHasTheFocusAndLeavingClosesTheList) {
    testing::FormsWorld w(10);
    w.openNames(50);
    QWidget form;
    GridPopup popup(w.context, &form);
    QLineEdit other(&form);
    other.move(0, 300);
    ASSERT_TRUE(popup.setListSource("namen", "name"));
    form.resize(400, 400);
    form.show();
    form.activateWindow();
    // Focus takes effect only in an active window, so the checks on focus and bell must wait for
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    popup.textBox()->setFocus();
    EXPECT_FALSE(w.context.bellOn);
    popup.arrow()->click();
    ASSERT_TRUE(popup.listOpen());
    // The focus moves from the text box to the list inside the same control, which must not count
    // as leaving it: the bell stays off.
    EXPECT_TRUE(popup.list()->hasFocus());
    EXPECT_FALSE(w.context.bellOn);
    QTest::keyClick(popup.list(), 'c');
    other.setFocus();
    EXPECT_TRUE(w.context.bellOn);
    EXPECT_FALSE(popup.listOpen());
    // Opened again after a search: an Enter reaches the list, which takes the entry and closes.
    popup.openList();
    ASSERT_TRUE(popup.listOpen());
    // No event loop runs here, so posted events are delivered by hand. Until then the list is
    // still open, as the check above shows.
    QApplication::sendPostedEvents();
    EXPECT_FALSE(popup.listOpen());
    EXPECT_EQ(popup.textBox()->text().trimmed(), "CA0002");
}

}  // namespace
}  // namespace portiva
