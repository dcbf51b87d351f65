/*
 * Drives a real preview window over numbered records and checks its bitmap, its zoom and the
 * records it asked for. SetUp prepares the template and the record source; open() then shows the
 * window, whose activation draws the first sheet, and most tests act on it with clicks and keys. A
 * scripted dialog and pages kept as images stand in for the user and the device in the print
 * tests. The fixed pixel numbers hold for 96 dpi and the fitted zoom of 0.5.
 */
#include "preview_form.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "designer/automation/automation_provider.h"
#include "designer/model/store_fixture.h"
#include "designer/model/template_columns.h"
#include "lab_printer.h"
#include "print_test_support.h"

namespace plenvo {
namespace {

// A source of `count` records whose text carries the record's number. Fetches move `current`,
// while `asked` grows only when an expression is evaluated, so counting the sheets of a run leaves
// no trace in it.
class NumberedRecords : public AutomationProvider {
  public:
    bool FireGetFirst() override { return ++fetched, (current = 1) <= count; }
    bool FireGetNext() override { return ++fetched, ++current <= count; }
    // The end shows in the results of the two fetches instead: with count 60, the fetch that moves
    // to 61 returns false.
    bool FireGetEof() override { return false; }
    QString FireGetExpr(const QString&) override {
        // Repeated requests for the current record make one entry, but going back to an earlier
        // record adds it again, so drawing a full sheet twice would show.
        if (asked.isEmpty() || asked.back() != current) asked << current;
        return QStringLiteral("Datensatz %1").arg(current);
    }
    QString FireEditExpr(const QString& e) override { return e; }
    int fetched = 0, current = 0, count = 1000;
    QList<int> asked;
};

QList<int> range(int from, int to) {
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

// A sheet of 3 × 8 labels of 70 × 36 mm without gaps, one expression per label.
class PreviewTest : public testing::StoreTest {
  protected:
    void SetUp() override {
        newLabel(27559, 14173);
        tPageDat& page = ctx.pageDat();
        page.across = 3;
        page.down = 8;
        // Margins other than zero let the first test prove that the preview leaves them out, since
        // label (1, 1) is looked for at the image's corner.
        page.setLmarginInch(0.3);
        page.setTmarginInch(0.5);
        tItemDat& d = ctx.itemDat();
        d = tItemDat{};
        d.action = acExpression;
        d.text = "artikel.bez";
        d.fname = "Arial";
        d.fsize = 14;
        d.posx = 1000;
        d.posy = 1000;
        d.sizex = 25000;
        d.sizey = 10000;
        ASSERT_TRUE(store().AppendItem());
        ctx.dataConnect().Use(records);
    }
    // Activation prepares the records and draws, so a test sets marks, paper and record count
    // before this call.
    void open() {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // The centre of a label position in image pixels.
    QPoint centre(int column, int row) const {
        // Worked from the current zoom: at 0.5 a label is 132.28 × 68.03 pixels, and position (1,
        // 1) gives (66, 34).
        const double w = 2.7559 * form.DpiX * form.Zoom, h = 1.4173 * form.DpiY * form.Zoom;
        return {static_cast<int>((column - 0.5) * w), static_cast<int>((row - 0.5) * h)};
    }
    bool inkAt(int column, int row) {
        const QImage& image = form.Image1->bitmap();
        const QPoint c = centre(column, row);
        // Two pixels come off each half so that marks on the label's edges do not count as ink. At
        // zoom 0.5 the scan of (1, 1) covers x 2 to 129 and y 2 to 65, short of the edges at 132
        // and 68.
        const int w = static_cast<int>(2.7559 * form.DpiX * form.Zoom) / 2 - 2;
        const int h = static_cast<int>(1.4173 * form.DpiY * form.Zoom) / 2 - 2;
        for (int y = c.y() - h; y < c.y() + h; ++y) {
            for (int x = c.x() - w; x < c.x() + w; ++x) {
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
            }
        }
        return false;
    }
    // Whether the printed page has ink in the label at (column, row), labels from the corner.
    static bool filledAt(const QImage& page, int column, int row) {
        const QRect cell(static_cast<int>((column - 1) * 2.7559 * testing::kDpi) + 2,
                         static_cast<int>((row - 1) * 1.4173 * testing::kDpi) + 2,
                         static_cast<int>(2.7559 * testing::kDpi) - 4,
                         static_cast<int>(1.4173 * testing::kDpi) - 4);
        // QRect's bottom and right are its last pixels, so both loops include them.
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                if ((page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
            }
        }
        return false;
    }
    void click(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
        // Emptied first, so that the list afterwards holds only what the click itself caused to be
        // drawn.
        records.asked.clear();
        QTest::mouseClick(form.Image1, button, modifiers, at);
    }

    // The order matters: the printer is built from the target and the dialog, and the form from
    // the printer. The form therefore comes last and is destroyed first.
    NumberedRecords records;
    testing::ScriptedDialog dialog;
    testing::ImagePages target;
    TLabPrinter printer{ctx, target, dialog};
    TPreviewForm form{ctx, printer};
};

TEST_F(PreviewTest, OpensAtTheZoomThatFitsTheSheetWithTheMarksCleared) {
    ctx.skipMarks().set(2, 2);
    open();
    ASSERT_EQ(form.DpiX, 96) << "the offscreen screen is expected at 96 dpi";
    EXPECT_EQ(form.windowTitle(), "Vorschau");
    EXPECT_DOUBLE_EQ(form.Zoom, 0.5);
    // Three columns make 8.2677 in and eight rows 11.3384 in; times 96 × 0.5 this rounds to 397 ×
    // 544. One step of √2 more would be about 770 pixels high, over the 550 allowed.
    EXPECT_EQ(QSize(form.ImageWidth, form.ImageHeight), QSize(397, 544));
    EXPECT_EQ(form.Image1->size(), QSize(397, 544));
    EXPECT_FALSE(ctx.skipMarks().isSet(2, 2));
    // Exactly one pass over 24 records: a second drawing during activation would list them again.
    EXPECT_EQ(records.asked, range(1, 24));
    // Without the margins: the first label starts at the image's corner.
    EXPECT_TRUE(inkAt(1, 1));
    EXPECT_TRUE(inkAt(3, 8));
    for (const char* name : {"ButExit", "ButPrint", "ButZoomIn", "ButZoomOut"})
        EXPECT_NE(form.findChild<QToolButton*>(name), nullptr) << name;
    EXPECT_EQ(form.ButZoomIn->toolTip(), "Vergrößern");
    EXPECT_EQ(form.ButZoomOut->toolTip(), "Verkleinern");
    EXPECT_EQ(form.ButExit->toolTip(), "Schließen");
    EXPECT_EQ(form.ButPrint->toolTip(), "Drucken");
}

TEST_F(PreviewTest, CtrlClickMarksAPositionAndTheFollowingLabelsShift) {
    open();
    click(Qt::LeftButton, Qt::ControlModifier, centre(1, 1));
    EXPECT_TRUE(ctx.skipMarks().isSet(1, 1));
    EXPECT_FALSE(inkAt(1, 1));
    EXPECT_TRUE(inkAt(2, 1));
    EXPECT_EQ(records.asked, range(1, 23));  // position (2,1) now shows the first record
    click(Qt::LeftButton, Qt::ControlModifier, centre(1, 1));
    EXPECT_FALSE(ctx.skipMarks().isSet(1, 1));
    EXPECT_TRUE(inkAt(1, 1));
    EXPECT_EQ(records.asked, range(1, 24));
}

TEST_F(PreviewTest, OtherClicksAndClicksOnEdgesChangeNothing) {
    open();
    // Column 1 ends where column 2 begins: round(2.7559 in × 96 × 0.5) = 132.
    const struct {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        QPoint at;
    } cases[] = {
        {Qt::LeftButton, Qt::NoModifier, centre(1, 1)},
        {Qt::RightButton, Qt::ControlModifier, centre(1, 1)},
        {Qt::LeftButton, Qt::ControlModifier, QPoint(132, 30)},
        {Qt::LeftButton, Qt::ControlModifier, QPoint(0, 30)},
        {Qt::LeftButton, Qt::ControlModifier, QPoint(30, 68)},
    };
    // The last three points lie on edges: x 132 and x 0 between or beside columns, y 68 between
    // rows (1.4173 in × 48 = 68.03). An empty list means that no label was drawn again.
    for (const auto& c : cases) {
        click(c.button, c.modifiers, c.at);
        EXPECT_TRUE(records.asked.isEmpty()) << c.at.x() << "," << c.at.y();
    }
    for (int column = 1; column <= 3; ++column) {
        for (int row = 1; row <= 8; ++row)
            EXPECT_FALSE(ctx.skipMarks().isSet(column, row));
    }
    int column = 0, row = 0;
    EXPECT_TRUE(form.PositionAt({133, 69}, column, row));
    EXPECT_EQ(QPoint(column, row), QPoint(2, 2));
}

TEST_F(PreviewTest, ZoomStepsByTheSquareRootOfTwoAndStopsAtItsLimits) {
    open();
    // At the fitted zoom the image fills the visible area, so this size stands for that area
    // below.
    const QSize image = form.Image1->size();
    form.ButZoomOut->click();
    EXPECT_NEAR(form.Zoom, 0.5 / std::sqrt(2.0), 1e-9);
    form.ButZoomOut->click();  // the whole sheet fits now: no further step
    EXPECT_NEAR(form.Zoom, 0.5 / std::sqrt(2.0), 1e-9);
    EXPECT_FALSE(form.ButZoomOut->isEnabled());
    int steps = 0;
    // The bound of 20 ends the loop should the button stay enabled. At zoom 4 a label is 544
    // pixels high, equal to the visible height but not larger, so the limit comes one step later.
    while (form.ButZoomIn->isEnabled() && steps < 20) {
        form.ButZoomIn->click();
        ++steps;
    }
    // Up to the zoom at which one label is larger than the visible area both ways: 0.5 × √2⁷.
    EXPECT_NEAR(form.Zoom, 0.5 * std::pow(std::sqrt(2.0), 7), 1e-9);
    EXPECT_TRUE(form.ButZoomOut->isEnabled());
    // The visible area kept its size; the image grew with the sheet and scrolls in it.
    EXPECT_EQ(form.ScrollBox1->maximumViewportSize(), image);
    EXPECT_EQ(form.Image1->size(), QSize(form.ImageWidth, form.ImageHeight));
    QTest::qWait(50);  // the scroll area lays itself out on its next event
    EXPECT_TRUE(form.ScrollBox1->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(form.ScrollBox1->verticalScrollBar()->isVisible());
    EXPECT_GT(form.ScrollBox1->verticalScrollBar()->maximum(), 0);
}

TEST_F(PreviewTest, StepsThroughEverySheetOfTheRunWithItsRecords) {
    records.count = 60;  // 24 + 24 + 12
    open();
    EXPECT_EQ(form.PageLabel->text(), "Seite 1 von 3");
    EXPECT_FALSE(form.ButPrevPage->isEnabled());
    EXPECT_EQ(form.ButNextPage->toolTip(), QString::fromUtf8("Nächste Seite"));
    EXPECT_EQ(form.ButPrevPage->toolTip(), "Vorherige Seite");
    records.asked.clear();
    QTest::keyClick(&form, Qt::Key_PageDown);
    EXPECT_EQ(form.PageLabel->text(), "Seite 2 von 3");
    EXPECT_EQ(records.asked, range(25, 48));
    // A marked position stays empty on every sheet: the sheets shift by one record each.
    click(Qt::LeftButton, Qt::ControlModifier, centre(1, 1));
    // Each sheet now takes 23 records: 1 to 23, 24 to 46, and the remaining 47 to 60 on the third.
    EXPECT_EQ(records.asked, range(24, 46));
    form.ButNextPage->click();
    // The step has already drawn sheet 3; emptying the list and drawing once more shows the
    // requests of a single drawing.
    records.asked.clear();
    form.Render();
    EXPECT_EQ(form.PageLabel->text(), "Seite 3 von 3");
    EXPECT_EQ(records.asked, range(47, 60));
    EXPECT_FALSE(form.ButNextPage->isEnabled());
    EXPECT_TRUE(inkAt(2, 1));
    EXPECT_FALSE(inkAt(1, 1));
    QTest::keyClick(&form, Qt::Key_PageUp);
    EXPECT_EQ(form.PageLabel->text(), "Seite 2 von 3");
    EXPECT_TRUE(form.ButPrevPage->isEnabled());
}

TEST_F(PreviewTest, ZoomKeysStepInAndOutAndFitAgain) {
    open();
    QTest::keyClick(&form, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NEAR(form.Zoom, 0.5 * std::sqrt(2.0), 1e-9);
    QTest::keyClick(&form, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NEAR(form.Zoom, 1.0, 1e-9);
    QTest::keyClick(&form, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_NEAR(form.Zoom, 0.5 * std::sqrt(2.0), 1e-9);
    QTest::keyClick(&form, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(form.Zoom, 0.5);
}

TEST_F(PreviewTest, AResizedWindowIsDrawnToItsNewSize) {
    open();
    form.resize(form.size() + QSize(200, 100));
    QTest::qWait(50);
    // The bitmap has to grow with the control, because the control paints white wherever the
    // bitmap does not reach.
    EXPECT_EQ(form.Image1->size(), form.ScrollBox1->maximumViewportSize());
    EXPECT_EQ(form.Image1->bitmap().size(), form.Image1->size());
}

TEST_F(PreviewTest, PositionsOffThePaperStayEmptyAndTakeNoRecord) {
    // 3 × 8 labels of 100 × 36 mm on A4: only two columns lie on the paper.
    ctx.pageDat().setWidthInch(100 / 25.4);
    // Without a left margin the columns cover 0 to 100, 100 to 200 and 200 to 300 mm; the paper
    // ends at 210 mm, inside the third.
    ctx.pageDat().setLmarginInch(0);
    ctx.pageDat().setTmarginInch(0);
    printers.paper = QSizeF(210 / 25.4, 297 / 25.4);
    records.count = 20;
    open();
    for (int row = 1; row <= 8; ++row) {
        const double w = 100 / 25.4 * form.DpiX * form.Zoom, h = 1.4173 * form.DpiY * form.Zoom;
        const QImage& image = form.Image1->bitmap();
        // inkAt() is tied to labels 70 mm wide, so this scan uses the 100 mm set here and stays
        // three pixels off the edges.
        auto inkIn = [&](int column) {
            for (int y = int((row - 1) * h) + 3; y < int(row * h) - 3; ++y) {
                for (int x = int((column - 1) * w) + 3; x < int(column * w) - 3; ++x) {
                    if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
                }
            }
            return false;
        };
        // Records run across, then down: row 3 holds 5 and 6, and row 8 ends with 16. As 16 is
        // below 20, both columns are filled in every row, and four records are left for the second
        // sheet.
        EXPECT_EQ(inkIn(1), 2 * row - 1 <= 20) << row;
        EXPECT_EQ(inkIn(2), 2 * row <= 20) << row;
        EXPECT_FALSE(inkIn(3)) << row;
    }
    EXPECT_EQ(records.asked, range(1, 16));
    EXPECT_EQ(form.PageLabel->text(), "Seite 1 von 2");
}

TEST_F(PreviewTest, PrintStartsThePrintCommandUnlessEveryPositionIsMarked) {
    open();
    for (int column = 1; column <= 3; ++column) {
        for (int row = 1; row <= 8; ++row)
            ctx.skipMarks().set(column, row);
    }
    // No value stands for a cancelled dialog, so nothing is printed and the number of dialogs
    // shown tells whether a run was started.
    dialog.answer = std::nullopt;
    form.ButPrint->click();
    EXPECT_EQ(dialog.shown, 0);
    ctx.skipMarks().set(3, 8, false);
    form.ButPrint->click();
    EXPECT_EQ(dialog.shown, 1);
}

TEST_F(PreviewTest, TheMarksHoldForThePrintRunAndReturningToThePreviewClearsThem) {
    open();
    click(Qt::LeftButton, Qt::ControlModifier, centre(1, 1));
    // Moves the zoom off 0.5, so that the last check can tell a new fit from an unchanged zoom.
    form.ButZoomIn->click();
    ASSERT_GT(form.Zoom, 0.5);
    // The print dialog takes the focus and gives it back to the preview while the run is busy.
    dialog.during = [this] {
        QDialog other(&form);
        other.show();
        other.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
        other.close();
        form.activateWindow();  // as the window manager does when the dialog closes
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::qWait(50);
        EXPECT_TRUE(ctx.skipMarks().isSet(1, 1));  // held back while the run is busy
    };
    dialog.answer = PrintChoice{PrintChoice::Pages, 1, 1};
    records.asked.clear();
    form.ButPrint->click();
    ASSERT_EQ(target.pages.size(), 1);
    // Only the start of the list is compared, since the preview's own drawing after the run may
    // add further requests.
    EXPECT_EQ(records.asked.mid(0, 23), range(1, 23));  // the printed sheet: 23 labels
    EXPECT_FALSE(filledAt(target.pages[0], 1, 1));
    EXPECT_TRUE(filledAt(target.pages[0], 2, 1));
    // The activation held back during the run takes effect by the end of this wait: it clears the
    // marks and fits the zoom again.
    QTest::qWait(50);
    EXPECT_FALSE(ctx.skipMarks().isSet(1, 1));
    EXPECT_DOUBLE_EQ(form.Zoom, 0.5);
}

}  // namespace
}  // namespace plenvo
