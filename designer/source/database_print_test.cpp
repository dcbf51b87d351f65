// The print run on the database record source: one label per visible record of the stock table,
// sheets until the table ends, and nothing at all when the table is missing.
#include <gtest/gtest.h>

#include <QDir>

#include "designer/model/store_fixture.h"
#include "designer/output/lab_printer.h"
#include "designer/output/print_test_support.h"
#include "tests/support/installation_tables.h"

namespace plenvo {
namespace {

class DatabasePrintTest : public testing::StoreTest {
  protected:
    void SetUp() override {
        newLabel(20000, 10000);
        ctx.pageDat().across = 3;
        ctx.pageDat().down = 2;
        addElement(acExpression, "ALLTRIM(identnr)");
    }
    int print() {
        testing::ImagePages pages;
        testing::ScriptedDialog dialog;
        TLabPrinter printer(ctx, pages, dialog);
        const int sheets = printer.PrintPages(1, 9999);
        EXPECT_EQ(pages.pages.size(), sheets);
        return sheets;
    }
};

TEST_F(DatabasePrintTest, PrintsOneLabelPerVisibleRecordOnAsManySheetsAsNeeded) {
    struct Case {
        int records;
        std::vector<int> deleted;
        int sheets;
    } cases[] = {
        {1, {}, 1},                    // a single record still makes its sheet
        {6, {}, 1},                    // a full sheet, and no empty one after it
        {7, {}, 2},     {14, {3}, 3},  // 13 visible records
        {2, {1, 2}, 0},                // every record deleted
    };
    for (const Case& c : cases) {
        // A data directory per case: the source keeps the previous table open.
        const QString data = path(QString::number(c.records) + "-" + QString::number(c.sheets));
        QDir().mkpath(data);
        samples::writeStockTable(QFile::encodeName(data + "/prolag.dbf").toStdString(), c.records,
                                 c.deleted);
        ctx.dataConnect().SelectDatabase(data);
        EXPECT_EQ(print(), c.sheets) << c.records << " records";
    }
}

TEST_F(DatabasePrintTest, MissingTablePrintsNothing) {
    ctx.dataConnect().SelectDatabase(path("fehlt"));
    EXPECT_FALSE(ctx.dataConnect().Connect());
    EXPECT_EQ(print(), 0);
}

}  // namespace
}  // namespace plenvo
