/*
 * Drives the size dialog against a small scales table written for each test. The fixture passes
 * the caller's size in through the session variable groesse and reads it back the same way, so the
 * tests cover the path from opening to storing. They check the starting cell, which sizes Enter
 * accepts, what a double click and Escape do, and when the table is closed.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "runner/forms/form_test_support.h"
#include "runner/forms/size_dialog.h"
#include "tests/support/installation_tables.h"
#include "xbase/session/session.h"

namespace portiva {
namespace {

using xbase::Value;

// Scales "01" (sizes 36 … 44 in positions 1–5) and "02" (S, M, L, XL in positions 1–4).
struct SizeFixture : ::testing::Test {
    FormRunner r;

    void SetUp() override {
        std::string fields = "grschl C(2), codbez C(30)";
        for (int i = 1; i <= 15; ++i)
            fields += ", gr" + std::to_string(i) + " C(9)";
        const auto scale = [](const char* key, std::vector<const char*> sizes) {
            samples::Row row{{"grschl", Value::character(key)},
                             {"codbez", Value::character("Skala")}};
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                // Key, two blanks and text, such as "01  36", which the nine-character field pads
                // to "01  36   "; positions not listed stay blank.
                row.push_back({"gr" + std::to_string(i + 1),
                               Value::character(std::string(key) + "  " + sizes[i])});
            }
            return row;
        };
        samples::writeTable(
            r.context.globals().datdir + "progrsch.dbf", fields.c_str(),
            {scale("01", {"36", "38", "40", "42", "44"}), scale("02", {"S", "M", "L", "XL"})},
            {{"grschl", "grschl"}});
    }
    void callersSize(const std::string& size) {
        r.context.session().setVariable("groesse", Value::character(size));
    }
    // Dereferences the variable directly, so a test must call callersSize first.
    std::string callersVariable() { return r.context.session().variable("groesse")->text(); }
};

TEST_F(SizeFixture, StartsAtTheCallersSize) {
    // Columns count from 0 with the key first, so L, the third size of scale 02, is at row 1,
    // column 3. An empty or unknown size falls back to the first size cell, whose value groesse
    // then takes.
    struct Case {
        std::string caller;
        int row, column;
        std::string groesse;
    } cases[] = {
        {"02  L    ", 1, 3, "02  L    "},
        {"01  44   ", 0, 5, "01  44   "},
        {"", 0, 1, "01  36   "},
        {"07  M    ", 0, 1, "01  36   "},  // no such scale
    };
    for (const Case& c : cases) {
        callersSize(c.caller);
        // Destroyed at the end of each pass, so the next box opens the scales anew.
        GroeBox box(r.forms);
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8("Größe auswählen"));
        EXPECT_EQ(box.size(), QSize(771, 135));
        const QModelIndex at = box.grid()->currentIndex();
        EXPECT_EQ(at.row(), c.row) << c.caller;
        EXPECT_EQ(at.column(), c.column) << c.caller;
        EXPECT_EQ(box.groesse, c.groesse) << c.caller;
    }
    // The literal is split because the hex escape would otherwise take the following "e" as
    // another digit.
    GroeBox titled(r.forms, nullptr,
                   "Ersatzgr\xC3\xB6\xC3\x9F"
                   "e");
    EXPECT_EQ(titled.windowTitle(), QString::fromUtf8("Ersatzgröße"));
    auto* m = titled.grid()->tableModel();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), " Gr.Schl.");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), " Gr. 1");
    EXPECT_EQ(m->headerData(15, Qt::Horizontal).toString(), " Gr.15");
    EXPECT_EQ(m->data(m->index(1, 4)).toString().trimmed(), "XL");
}

TEST_F(SizeFixture, EnterTakesASizeOfTheRowOnly) {
    callersSize("02  M    ");
    GroeBox box(r.forms);
    box.show();
    cSizeGrid* grid = box.grid();
    auto* m = grid->tableModel();
    grid->setCurrentIndex(m->index(1, 0));  // the scale key is not selectable
    EXPECT_EQ(grid->currentIndex().column(), 1);
    grid->setCurrentIndex(m->index(1, 6));  // position 6 of scale 02 is empty
    EXPECT_EQ(box.groesse, "         ");
    // groesse is nine blanks here, so takeSize refuses, the dialog stays open and the variable
    // keeps its value.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(callersVariable(), "02  M    ");

    grid->setCurrentIndex(m->index(1, 4));
    EXPECT_EQ(box.groesse, "02  XL   ");
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_EQ(callersVariable(), "02  XL   ");
}

TEST_F(SizeFixture, DoubleClickTakesEscapeDoesNot) {
    callersSize("01  38   ");
    {
        GroeBox box(r.forms);
        box.show();
        // The box starts on 38 in column 2; Right moves to 40, which Escape must not store.
        QTest::keyClick(box.grid(), Qt::Key_Right);
        QTest::keyClick(box.grid(), Qt::Key_Escape);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(callersVariable(), "01  38   ");
    }
    {
        GroeBox box(r.forms);
        box.show();
        cSizeGrid* grid = box.grid();
        // This cell is M of scale 02, while the box starts in the row of scale 01, so the double
        // click must change the row before it stores.
        const QRect cell = grid->visualRect(grid->tableModel()->index(1, 2));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(callersVariable(), "02  M    ");
        // Accepting only hides the dialog; the scales are closed in its destructor.
        EXPECT_NE(r.context.session().area("progrsch"), nullptr);
    }
    // The scales were opened by the dialog and are closed with it.
    EXPECT_EQ(r.context.session().area("progrsch"), nullptr);
}

}  // namespace
}  // namespace portiva
