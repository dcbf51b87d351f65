/*
 * Runs four input controls with keys and clicks over stock and article tables written anew for
 * each test. `InputFixture` builds the same surroundings for each control type: the control, a
 * second box to receive the focus, a `Valid` hook that counts its calls and answers `accept`, and
 * a clock that moves only through `advance`. The tests then follow a value from the text box or
 * the list through `Valid` into the control's fields, and check where the focus ends up. Search
 * timing needs no real waiting, because the controls read their time from the form context.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "runner/forms/article_inputs.h"
#include "runner/forms/basegrid.h"
#include "runner/forms/form_test_support.h"
#include "runner/forms/ident_inputs.h"
#include "tests/support/installation_tables.h"
#include "xbase/session/session.h"

namespace portiva {
namespace {

// The search test depends on this size: "2999" must exist, "29999" must not, and reading the table
// record by record must cost far more than the 100 reads it allows.
constexpr int kStock = 3000;

// A form with one input over the installation's stock and article tables, a second box to
// take the focus, and a clock the test moves by hand.
template <class Input>
struct InputFixture : ::testing::Test {
    FormRunner r;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    QWidget form;
    Input* input = nullptr;
    QLineEdit* other = nullptr;
    int valids = 0;
    bool accept = true;

    void SetUp() override {
        // The tables have to be in the data directory before the control opens them.
        const std::string dir = r.context.globals().datdir;
        samples::writeStockTable(dir + "prolag.dbf", kStock, {}, true);
        samples::writeArticleTable(dir + "artikel.dbf");
        // The function reads `now` at each call, so a later `advance` takes effect at once.
        r.forms.clock = [this] { return now; };
        input = new Input(r.forms, &form);
        input->move(10, 10);
        // Created after the input and therefore behind it in Qt's default tab order: this is where
        // the focus goes when Enter is accepted.
        other = new QLineEdit(&form);
        other->setObjectName("other");
        other->move(10, 260);
        input->validHook = [this] {
            ++valids;
            return accept;
        };
        form.resize(500, 300);
        form.show();
        form.activateWindow();
        // Qt gives keyboard focus only within the active window; without this wait the `hasFocus`
        // checks could fail at random.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        input->textBox()->setFocus();
    }
    void advance(double seconds) {
        // The pauses are fractions such as 0.5 or 1.01 seconds. They start as a duration in double
        // and are then cast, because the clock counts in whole ticks and takes no fractional
        // duration implicitly.
        now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds));
    }
    // The identifier of the grid's current record, trimmed.
    std::string current() {
        // At the end of the table, or with no table open, the result is empty. Otherwise the
        // leading blanks are cut off; an entirely blank field becomes empty too, since the search
        // then returns `npos` and everything is erased.
        xbase::WorkArea* a = input->table();
        return a && !a->eof() ? std::string(a->value("identnr").text())
                                    .erase(0, a->value("identnr").text().find_first_not_of(' '))
                              : "";
    }
    void typeInList(const char* keys) { QTest::keyClicks(input->list(), keys); }
    // Row and column count from 0. The point is in the coordinates of the list's viewport, so
    // clicks that use it must be sent to `viewport()`, not to the list.
    QPoint rowCentre(int row, int column = 0) {
        auto* m = input->list()->tableModel();
        return input->list()->visualRect(m->index(row, column)).center();
    }
};

using IdInpGridTest = InputFixture<IdInpGrid>;

TEST_F(IdInpGridTest, EnterTakesTheTypedIdentifierAndValidDecides) {
    // The leading blanks do not become part of the identifier.
    QTest::keyClicks(input->textBox(), "  12");
    QTest::keyClick(input->textBox(), Qt::Key_Return);
    EXPECT_EQ(input->identnr, "12");
    EXPECT_EQ(valids, 1);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_TRUE(input->validretval);

    // A refusal does not undo the assignment: `identnr` already holds 77 when `Valid` says no, and
    // only the focus stays behind.
    accept = false;
    input->textBox()->setFocus();
    input->textBox()->setText("77");
    QTest::keyClick(input->textBox(), Qt::Key_Return);
    EXPECT_EQ(input->identnr, "77");
    EXPECT_TRUE(input->textBox()->hasFocus());  // a refused value keeps the focus
    EXPECT_TRUE(input->validretval);            // reset after the box's validation

    input->textBox()->clear();
    QTest::keyClick(input->textBox(), Qt::Key_Return);
    EXPECT_EQ(input->identnr, "77");  // an empty box leaves the identifier alone
}

// An error in a form's `Valid` goes to the global handler; the value counts as accepted and the
// form goes on.
TEST_F(IdInpGridTest, AnErrorInValidGoesToTheGlobalHandler) {
    // The hook counts before it throws, so `valids` shows that it was called even though it never
    // answers.
    input->validHook = [this]() -> bool {
        ++valids;
        throw xbase::Error(xbase::err::kVariableNotFound, "Variable nicht gefunden: NIX");
    };
    QTest::keyClicks(input->textBox(), "12");
    QTest::keyClick(input->textBox(), Qt::Key_Return);
    EXPECT_EQ(valids, 1);
    EXPECT_EQ(r.context.globals().lasterror, xbase::err::kVariableNotFound);
    EXPECT_EQ(input->identnr, "12");
    EXPECT_TRUE(other->hasFocus());

    // The same error on the way through the list: the double click must still close it and take
    // the third row, identifier 3.
    input->textBox()->setFocus();
    QTest::keyClick(input->textBox(), Qt::Key_F4);
    ASSERT_TRUE(input->popupopen());
    QTest::mouseDClick(input->list()->viewport(), Qt::LeftButton, {}, rowCentre(2));
    EXPECT_EQ(valids, 2);
    EXPECT_FALSE(input->popupopen());
    EXPECT_EQ(input->identnr, "3");
}

TEST_F(IdInpGridTest, DollarOpensTheEanBox) {
    // The dollar sign opens the EAN box only from an empty text box; behind a "1" it has no such
    // effect.
    input->textBox()->setText("1");
    QTest::keyClicks(input->textBox(), "$");
    EXPECT_FALSE(input->eanBox()->isVisible());
    input->textBox()->clear();
    QTest::keyClicks(input->textBox(), "$");
    ASSERT_TRUE(input->eanBox()->isVisible());
    EXPECT_TRUE(input->eanBox()->hasFocus());
    // The thirteen digits are kept and the x is not.
    QTest::keyClicks(input->eanBox(), "4000000000123x");
    QTest::keyClick(input->eanBox(), Qt::Key_Return);
    EXPECT_EQ(input->eancode, "4000000000123");
    EXPECT_EQ(valids, 1);
    // Losing the focus is enough to hide the EAN box.
    other->setFocus();
    EXPECT_FALSE(input->eanBox()->isVisible());
}

TEST_F(IdInpGridTest, GridOpensAtTheTypedIdentifierEnterTakesEscDoesNot) {
    QTest::keyClicks(input->textBox(), "1500");
    QTest::keyClick(input->textBox(), Qt::Key_F4);
    ASSERT_TRUE(input->popupopen());
    EXPECT_TRUE(input->list()->isVisible());
    EXPECT_TRUE(input->list()->hasFocus());
    EXPECT_EQ(current(), "1500");
    EXPECT_EQ(input->list()->tableModel()->headerData(1, Qt::Horizontal).toString(), " ArtikelNr");
    // Moves the list on to 1501, so that Escape has something to discard: the box must still say
    // 1500.
    QTest::keyClick(input->list(), Qt::Key_Down);
    QTest::keyClick(input->list(), Qt::Key_Escape);
    EXPECT_FALSE(input->popupopen());
    EXPECT_EQ(input->textBox()->text(), "1500");  // nothing taken

    // Opening again seeks the box's 1500 afresh. One step down therefore gives 1501; had the list
    // stayed where Escape left it, the result would be 1502.
    QTest::keyClick(input->textBox(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(input->popupopen());
    QTest::keyClick(input->list(), Qt::Key_Down);
    QTest::keyClick(input->list(), Qt::Key_Return);
    EXPECT_FALSE(input->popupopen());
    EXPECT_EQ(input->identnr, "1501");
    EXPECT_EQ(input->textBox()->text(), "1501");
    EXPECT_EQ(valids, 0);  // Enter in the grid takes the row without Valid
    EXPECT_TRUE(input->textBox()->hasFocus());

    // The list is opened once more so that `Disable` has to close it as well as lock the text box.
    input->listButton()->click();
    EXPECT_TRUE(input->popupopen());
    input->Disable();
    EXPECT_FALSE(input->popupopen());
    EXPECT_FALSE(input->textBox()->isEnabled());
}

TEST_F(IdInpGridTest, ClicksTakeTheRow) {
    QTest::keyClick(input->textBox(), Qt::Key_F4);
    ASSERT_TRUE(input->popupopen());
    QWidget* rows = input->list()->viewport();
    QTest::mouseClick(rows, Qt::LeftButton, {}, rowCentre(2));
    EXPECT_TRUE(input->popupopen());  // a single click only moves
    EXPECT_EQ(valids, 0);
    // Row 3 counts from 0, hence identifier 4. Unlike Enter in the list, a double click does call
    // `Valid`.
    QTest::mouseDClick(rows, Qt::LeftButton, {}, rowCentre(3));
    EXPECT_FALSE(input->popupopen());
    EXPECT_EQ(input->identnr, "4");
    EXPECT_EQ(valids, 1);

    // From here one click does what took a double click before, including the call of `Valid`.
    input->singleclick = true;
    QTest::keyClick(input->textBox(), Qt::Key_F4);
    QTest::mouseClick(input->list()->viewport(), Qt::LeftButton, {}, rowCentre(5));
    EXPECT_FALSE(input->popupopen());
    EXPECT_EQ(input->identnr, "6");
    EXPECT_EQ(valids, 2);
}

TEST_F(IdInpGridTest, SearchWithinOneSecondExtends) {
    QTest::keyClick(input->textBox(), Qt::Key_F4);
    // `pause` is the time since the previous key, not since the start of the search: 1, 2 and 9
    // typed at 0, 0.5 and 1.4 seconds still give 129. A key that finds nothing stays in the search
    // text, so "x" becomes "x4", while the record remains where it was.
    struct Step {
        double pause;
        const char* key;
        std::string search;
        std::string record;
    } steps[] = {
        {0, "1", "1", "1"},         {0.5, "2", "12", "12"},
        {0.9, "9", "129", "129"},   {2.0, "3", "3", "3"},
        {1.0, "0", "30", "30"},  // exactly one second: still the same search
        {1.01, "x", "x", "30"},  // a new search that finds nothing stays put
        {0.2, "4", "x4", "30"},     {3.0, "2", "2", "2"},
        {0.1, "9", "29", "29"},     {0.1, "9", "299", "299"},
        {0.1, "9", "2999", "2999"}, {0.1, "9", "29999", "2999"},  // no identifier begins with it
    };
    for (const Step& s : steps) {
        advance(s.pause);
        typeInList(s.key);
        EXPECT_EQ(input->csearchstring().toStdString(), s.search) << s.key;
        EXPECT_EQ(current(), s.record) << s.search;
        // A key without a match restarts the interval too.
        EXPECT_EQ(input->touttime(), now);
    }
    EXPECT_TRUE(input->popupopen());
    // The identifiers are sought in their index: a search that finds nothing reads no records
    // beyond those the grid shows.
    const std::uint64_t read = input->list()->tableModel()->recordsRead();
    // The pause ends the search for 29999; otherwise the sevens would be added to it. Of the four,
    // three lead to 777, and the fourth finds nothing because no identifier begins with 7777.
    advance(2);
    typeInList("7");
    typeInList("7");
    typeInList("7");
    typeInList("7");
    EXPECT_EQ(current(), "777");
    // `recordsRead` keeps counting, so only the difference belongs to these four keys. Going
    // through the table for the failed 7777 would read about 3000 records.
    EXPECT_LT(input->list()->tableModel()->recordsRead() - read, 100u);
}

using cArtInpBoxTest = InputFixture<cArtInpBox>;

// Enter looks the typed number up, fills supplier and group from the article found, and only then
// asks `Valid`. An unknown number never gets that far: it leaves a status message and keeps the
// focus.
TEST_F(cArtInpBoxTest, ArticleNumbersChecked) {
    struct Case {
        const char* typed;
        const char* supplierBefore;
        const char* groupBefore;
        bool accepted;
        std::string supplier, group;
    } cases[] = {
        {"A-3", "", "", true, "L02", " 10"},
        {"a-3", "", "", false, "", ""},  // numbers are compared as stored
        {"A-9", "", "", false, "", ""},
        {"A-2", "", "", true, "L01", "  5"},  // the first in the index
        {"", "", "", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh recorder per case, or the message of an earlier refusal would be counted again.
        r.ui = RecordingUserInterface();
        input->lieferant = c.supplierBefore;
        input->warengr = c.groupBefore;
        // An accepted case moved the focus to the other box, so it has to be brought back.
        input->textBox()->setFocus();
        input->textBox()->setText(c.typed);
        // Reset right before Enter, so that only calls caused by this key are counted.
        valids = 0;
        QTest::keyClick(input->textBox(), Qt::Key_Return);
        EXPECT_EQ(valids, c.accepted ? 1 : 0);
        // An empty box is accepted as well, but names no article whose supplier and group could be
        // compared.
        if (c.accepted && *c.typed) {
            EXPECT_EQ(input->lieferant, c.supplier);
            EXPECT_EQ(input->warengr, c.group);
            EXPECT_EQ(input->artikelnr, c.typed);
        }
        const auto status = r.ui.texts("status");
        if (c.accepted) {
            EXPECT_TRUE(status.empty());
        } else {
            ASSERT_EQ(status.size(), 1u);
            EXPECT_EQ(status[0], "Artikelnummer " + std::string(c.typed) + " nicht gefunden");
            EXPECT_TRUE(input->textBox()->hasFocus());
        }
    }
}

// Typed on its own, A-2 gives supplier L01, the first in the index. Here the list has left the
// table on A-2 of L02, and a further Enter on the same number must not switch back to L01.
TEST_F(cArtInpBoxTest, TheCurrentRecordWinsOverTheIndex) {
    // A-2 exists for two suppliers: the current record's supplier and group are kept.
    QTest::keyClick(input->textBox(), Qt::Key_F4);
    ASSERT_TRUE(input->popupopen());
    QTest::keyClick(input->list(), Qt::Key_Down);
    QTest::keyClick(input->list(), Qt::Key_Down);
    QTest::keyClick(input->list(), Qt::Key_Return);  // the third row: A-2 of L02
    EXPECT_EQ(input->artikelnr, "A-2");
    EXPECT_EQ(input->lieferant, "L02");
    EXPECT_EQ(valids, 1);
    QTest::keyClick(input->textBox(), Qt::Key_Return);
    EXPECT_EQ(input->lieferant, "L02");
    EXPECT_EQ(input->warengr, "  5");

    // Leaving the control with an unknown number brings the focus back.
    input->textBox()->setFocus();
    input->textBox()->setText("B-1");
    other->setFocus();
    // Runs the event loop, so that a focus change posted while the focus was being lost is carried
    // out before the check.
    QTest::qWait(1);
    EXPECT_TRUE(input->textBox()->hasFocus());
    EXPECT_EQ(r.ui.texts("status").back(), "Artikelnummer B-1 nicht gefunden");
}

using cIdInpBoxTest = InputFixture<cIdInpBox>;

TEST_F(cIdInpBoxTest, ListShowsZeroPaddedIdentifiersAndChoosingTakesOne) {
    QTest::keyClick(input->textBox(), Qt::Key_F4);
    ASSERT_TRUE(input->popupopen());
    EXPECT_TRUE(input->list()->hasFocus());
    auto* m = input->list()->tableModel();
    // Row 6 is identifier 7, padded to eight digits for display only: the choice below yields "3"
    // and the number 3, without zeros.
    EXPECT_EQ(m->data(m->index(6, 0)).toString(), "00000007");
    QTest::keyClick(input->list(), Qt::Key_Down);
    QTest::keyClick(input->list(), Qt::Key_Down);
    QTest::keyClick(input->list(), Qt::Key_Return);
    EXPECT_FALSE(input->popupopen());
    EXPECT_EQ(input->identnr, "3");
    EXPECT_EQ(input->idsel, 3u);
    EXPECT_EQ(valids, 1);
    EXPECT_TRUE(input->textBox()->hasFocus());

    // An empty box is valid and lets Tab reach the list button; a filled one does not.
    input->textBox()->clear();
    other->setFocus();
    EXPECT_EQ(input->listButton()->focusPolicy(), Qt::TabFocus);
    input->textBox()->setFocus();
    input->textBox()->setText("12");
    other->setFocus();
    EXPECT_EQ(input->listButton()->focusPolicy(), Qt::NoFocus);
}

using ArtInpGridTest = InputFixture<ArtInpGrid>;

// In this list a single click chooses in columns 0 to 2 and merely moves in column 3. Having the
// focus in the control switches the bell off; leaving it switches the bell on again.
TEST_F(ArtInpGridTest, ClicksOnTheFirstThreeColumnsTakeSearchAndBell) {
    EXPECT_FALSE(r.forms.bellOn);  // the box has the focus
    QTest::keyClick(input->textBox(), Qt::Key_F4);
    ASSERT_TRUE(input->popupopen());
    typeInList("A");
    // Half a second extends the search to "Ax", with the case kept as typed; after two more
    // seconds "a" starts a new one. It finds nothing, since the numbers begin with a capital A,
    // and the list stays on its first row.
    advance(0.5);
    typeInList("x");
    EXPECT_EQ(input->csearchstring(), "Ax");
    advance(2);
    typeInList("a");
    EXPECT_EQ(input->csearchstring(), "a");
    EXPECT_EQ(input->list()->currentIndex().row(), 0);
    QWidget* rows = input->list()->viewport();
    QTest::mouseClick(rows, Qt::LeftButton, {}, rowCentre(1, 3));  // the description
    EXPECT_TRUE(input->popupopen());
    EXPECT_EQ(valids, 0);
    QTest::mouseClick(rows, Qt::LeftButton, {}, rowCentre(2, 1));  // the supplier
    EXPECT_FALSE(input->popupopen());
    EXPECT_EQ(valids, 1);
    EXPECT_EQ(input->artikelnr, "A-2");
    EXPECT_EQ(input->lieferant, "L02");
    other->setFocus();
    EXPECT_TRUE(r.forms.bellOn);
    // The chosen number exists, so leaving the control raises no complaint.
    EXPECT_TRUE(r.ui.texts("status").empty());
}

}  // namespace
}  // namespace portiva
