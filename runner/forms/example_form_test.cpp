// The example form file examples/forms/lager.ui, run as a module runs it: the tables open,
// `goApp.DoForm("lager")` with the file in the forms folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>

#include "runner/core/application.h"
#include "runner/forms/basegrid.h"
#include "runner/forms/brow_title.h"
#include "runner/forms/form_class.h"
#include "runner/forms/forms_test_support.h"
#include "runner/forms/grid_popup.h"
#include "runner/forms/ingrid.h"
#include "runner/ui/main_window.h"
#include "runner/ui/qt_application_windows.h"

namespace portiva {
namespace {

using testing::FormsWorld;

QWidget* topLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
    }
    return nullptr;
}

TEST(ExampleForm, TheStockFormShowsTheTableSortsAndSearchesIt) {
    FormsWorld w;
    samples::writeBranchTable(w.inst.path("profil.dbf"));
    w.runner->session().use(w.inst.path("profil.dbf"), "profil");
    w.runner->session().select("prolag");
    w.stock().indexes().setOrder("IDENTNR");
    w.stock().goTop();
    w.inst.makeDir("FORMS");
    std::filesystem::copy_file(EXAMPLE_FORMS_DIR "lager.ui", w.inst.path("FORMS/lager.ui"));
    w.runner->globals().formdir = w.inst.path("FORMS/");

    PortivaMainWindow main(MainWindowOptions{});
    QtApplicationWindows windows(&main);
    installFormClasses(windows, w.context);
    cApplication app(*w.runner, *w.errors, windows);
    app.lsilent = true;
    w.context.app = &app;
    ASSERT_TRUE(app.DoForm("lager"));
    QWidget* form = topLevel("Lager");
    ASSERT_NE(form, nullptr);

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
    QTest::mouseClick(title->head(2), Qt::LeftButton);
    EXPECT_EQ(w.stock().indexes().orderName(), "ARTIKELNR");
    auto* box = form->findChild<ingrid*>("GridBox2");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->lingridactive);
    EXPECT_FALSE(form->findChild<ingrid*>("GridBox1")->lingridactive);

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
    EXPECT_EQ(w.lastError(), 0);
    app.ReleaseForms();
}

}  // namespace
}  // namespace portiva
