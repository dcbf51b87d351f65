// The example form file examples/forms/lager.ui, run as a module runs it: the tables open,
// `goApp.DoForm("lager")` with the file in the forms folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "runner/forms/basegrid.h"
#include "runner/forms/brow_title.h"
#include "runner/forms/example_form_run.h"
#include "runner/forms/grid_popup.h"
#include "runner/forms/ingrid.h"

namespace portiva {
namespace {

using testing::ExampleFormRun;
using testing::FormsWorld;

// The steps build on each other: the click on the title changes the sort order, and the typed
// search then runs in that order. The form must therefore be in the state `ExampleFormRun` leaves
// it in, sorted by IDENTNR and on the first record.
TEST(ExampleForm, TheStockFormShowsTheTableSortsAndSearchesIt) {
    ExampleFormRun run(EXAMPLE_FORMS_DIR);
    FormsWorld& w = run.world;
    ASSERT_NE(run.form, nullptr);
    QWidget* form = run.form;

    auto* grid = form->findChild<basegrid*>("datagrid");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->tableModel(), nullptr);
    EXPECT_EQ(grid->fixedColumns(), 5);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), " ArtikelNr");
    EXPECT_EQ(grid->model()->index(1, 0).data().toString().toStdString(), samples::stockIdent(2));
    EXPECT_LT(grid->model()->rowCount(), FormsWorld::kRecords);  // read as far as shown

    auto* title = form->findChild<BrowTitle*>("browtitle");
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->headCount(), 5);
    // One click has two effects that must agree: the table changes to the order ARTIKELNR, and
    // `GridBox2` becomes the active search box in place of `GridBox1`.
    QTest::mouseClick(title->head(2), Qt::LeftButton);
    EXPECT_EQ(w.stock().indexes().orderName(), "ARTIKELNR");
    auto* box = form->findChild<ingrid*>("GridBox2");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->lingridactive);
    EXPECT_FALSE(form->findChild<ingrid*>("GridBox1")->lingridactive);

    // The keys go to the grid, not to the box, and gather there as "A-25", in capitals. The header
    // of column 1 then shows the search text instead of " ArtikelNr", and both table and grid
    // stand on record 25.
    for (const char* key : {"a", "-", "2", "5"})
        QTest::keyClicks(grid, key);
    EXPECT_EQ(box->searchText(), "A-25");
    EXPECT_EQ(w.stock().recno(), 25u);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "A-25");
    EXPECT_EQ(grid->tableModel()->recordAt(grid->currentIndex().row()), 25u);

    auto* picker = form->findChild<GridPopup*>("popFiliale");
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->list()->tableModel(), nullptr);
    EXPECT_EQ(picker->list()->model()->rowCount(), 3);
    // Checked last so that it covers the whole run.
    EXPECT_EQ(w.lastError(), 0);
}

}  // namespace
}  // namespace portiva
