/*
 * Drives a real TPageDialog through its child widgets and checks the page record, the `Modified`
 * mark and the messages that result. The user's steps are handed to whenModal before
 * ExecPageDialog is called, since that call returns only once the dialog has closed; what the
 * steps see is kept in locals and checked afterwards. A fake port answers for the paper dialog.
 * The last test leaves the dialog aside and checks QtPageSetup on a PDF printer.
 */
#include "designer/ui/page_dialog.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "designer/ui/dialog_fixture.h"
#include "designer/ui/float_edit.h"
#include "designer/ui/modal_test_support.h"
#include "designer/ui/page_setup_port.h"
#include "designer/ui/radio_group.h"

namespace plenvo {
namespace {

using test::child;
using test::whenModal;

const QString kSizeMessage = QString::fromUtf8(
    "Achtung\nLabel-Größe nicht im erlaubten Bereich\nminimal : 5*5 mm, maximal : 250 * 250 mm");
const QString kFitMessage =
    QString::fromUtf8("Achtung\neingestellte Label passen nicht auf gewählte Druckerseite\n");

// Stands in for the platform's page setup dialog: records the margins it was given and answers
// with a fixed paper and margins.
struct FakePageSetup : PageSetupPort {
    bool accept = true;
    PaperSetup answer;
    PaperSetup given;
    int shown = 0;
    // Empty unless a test sets it; OK then has no paper to measure the labels against and gives no
    // fit message.
    std::optional<PaperSetup> paperNow;  // the current printer's paper, if known
    std::optional<PaperSetup> current() const override { return paperNow; }
    bool exec(PaperSetup& setup, QWidget*) override {
        ++shown;
        // Recorded before the answer is chosen, so a cancelled call is recorded too. On a refusal
        // `setup` stays as it came.
        given = setup;
        if (!accept) return false;
        setup = answer;
        return true;
    }
};

void setField(QWidget* d, const char* name, double mm) {
    child<TFloatEdit>(d, name)->setValue(mm);
}

class PageDialog : public ::testing::Test {
  protected:
    // The order matters: the dialog holds references to `ctx` and `paper`, so both are declared
    // before it and outlive it.
    test::DialogContext ctx;
    FakePageSetup paper;
    TPageDialog dialog{ctx.context, paper};
    // Fixes the decimal comma, so that expected texts such as "70,00" do not depend on the
    // machine's locale.
    PageDialog() { dialog.setLocale(QLocale(QLocale::German, QLocale::Germany)); }
    tPageDat& page() { return ctx.context.pageDat(); }
    const QVector<RecordingMessagePort::Message>& messages() { return ctx.messages.messages; }
};

TEST_F(PageDialog, LabelSizeOutsideFiveTo250MillimetresIsRefusedWithTheMessage) {
    struct Case {
        // Both limits belong to the allowed range: 5 x 5 and 250 x 250 pass, while 4.99 or 251 in
        // one direction is enough for a refusal.
        double width, height;
        bool accepted;
    } cases[] = {
        {0, 0, false}, {250, 251, false}, {4.99, 20, false}, {5, 5, true}, {250, 250, true}};
    for (const Case& c : cases) {
        ctx.messages.messages.clear();
        bool openAfterOk = false;
        whenModal<TPageDialog>([&](TPageDialog* d) {
            setField(d, "LabSizeX", c.width);
            setField(d, "LabSizeY", c.height);
            child<QPushButton>(d, "OKBtn")->click();
            openAfterOk = d->isVisible();
            // A refused OK leaves the dialog running, so Cancel has to end it or ExecPageDialog
            // would not return; the result is then false, as `accepted` says.
            if (openAfterOk) child<QPushButton>(d, "CancelBtn")->click();
        });
        EXPECT_EQ(dialog.ExecPageDialog(true), c.accepted) << c.width << " x " << c.height;
        EXPECT_EQ(openAfterOk, !c.accepted);
        ASSERT_EQ(messages().size(), c.accepted ? 0 : 1);
        if (!c.accepted) {
            EXPECT_EQ(messages()[0].text, kSizeMessage);
            EXPECT_EQ(messages()[0].icon, MessagePort::Icon::Error);
            EXPECT_EQ(messages()[0].buttons, MessagePort::Ok);
        }
    }
}

// Return in the width field only moves the focus to the height; in GapX the same key reaches the
// default button and closes the dialog.
TEST_F(PageDialog, EnterMovesOnFromTheLabelSizeAndConfirmsElsewhere) {
    bool movedOn = false, openAfterFirstEnter = false;
    whenModal<TPageDialog>([&](TPageDialog* d) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));  // focus moves only in the active window
        auto* width = child<TFloatEdit>(d, "LabSizeX");
        width->setFocus();
        QTest::keyClicks(width, "70");
        QTest::keyClick(width, Qt::Key_Return);
        movedOn = child<TFloatEdit>(d, "LabSizeY")->hasFocus();
        openAfterFirstEnter = d->isVisible();
        auto* height = child<TFloatEdit>(d, "LabSizeY");
        // Selects what the field already holds, so that the typed 37 replaces it instead of being
        // added to it.
        height->selectAll();
        QTest::keyClicks(height, "37");
        auto* gap = child<TFloatEdit>(d, "GapX");
        gap->setFocus();
        QTest::keyClick(gap, Qt::Key_Return);  // the default button: OK
    });
    EXPECT_TRUE(dialog.ExecPageDialog(true));
    EXPECT_TRUE(movedOn);
    EXPECT_TRUE(openAfterFirstEnter);
    EXPECT_EQ(page().height, inchToUnits(37 / 25.4));
}

TEST_F(PageDialog, ConfirmedLayoutIsWrittenToThePageRecordAndMarksTheTemplateModified) {
    whenModal<TPageDialog>([](TPageDialog* d) {
        setField(d, "LabSizeX", 70);
        setField(d, "LabSizeY", 37);
        setField(d, "PageOfsX", 4.5);
        setField(d, "PageOfsY", 10);
        setField(d, "GapX", 2.54);
        setField(d, "GapY", 0);
        child<QSpinBox>(d, "LabCntX")->setValue(3);
        child<QSpinBox>(d, "LabCntY")->setValue(8);
        child<TRadioGroup>(d, "RadioGroup1")->item(1)->click();
        child<TRadioGroup>(d, "RadioGroup2")->item(2)->click();
        child<QPushButton>(d, "OKBtn")->click();
    });
    ASSERT_TRUE(dialog.ExecPageDialog(true));
    EXPECT_EQ(page().width, inchToUnits(70 / 25.4));
    EXPECT_EQ(page().height, inchToUnits(37 / 25.4));
    EXPECT_EQ(page().lmargin, inchToUnits(4.5 / 25.4));
    EXPECT_EQ(page().tmargin, inchToUnits(10 / 25.4));
    // 2.54 mm is 0.1 inch and is held as 1000: the record counts in ten-thousandths of an inch,
    // ten times finer than PaperSetup.
    EXPECT_EQ(page().hgap, 1000);
    EXPECT_EQ(page().vgap, 0);
    EXPECT_EQ(page().across, 3);
    EXPECT_EQ(page().down, 8);
    // The second order choice and the third cut choice together give bits 3, 6 and 7: 0x08 + 0x40
    // + 0x80.
    EXPECT_EQ(page().flags, 0xC8);
    EXPECT_TRUE(ctx.context.dataServer().Modified);
}

TEST_F(PageDialog, EditModeShowsThePageRecordAndCancelLeavesIt) {
    page().setWidthInch(70 / 25.4);
    page().setHeightInch(36 / 25.4);
    page().hgap = 1000;
    page().across = 2;
    page().down = 5;
    page().flags = flag::kLayoutByColumn | flag::kLayoutCutPreview | flag::kLayoutCutPrint;
    const tPageDat before = page();
    QString width, gap;
    int across = 0, order = -1, cut = -1;
    whenModal<TPageDialog>([&](TPageDialog* d) {
        width = child<TFloatEdit>(d, "LabSizeX")->text();
        gap = child<TFloatEdit>(d, "GapX")->text();
        across = child<QSpinBox>(d, "LabCntX")->value();
        order = child<TRadioGroup>(d, "RadioGroup1")->ItemIndex();
        cut = child<TRadioGroup>(d, "RadioGroup2")->ItemIndex();
        setField(d, "LabSizeX", 100);
        child<QSpinBox>(d, "LabCntY")->setValue(1);
        child<QPushButton>(d, "CancelBtn")->click();
    });
    EXPECT_FALSE(dialog.ExecPageDialog(false));
    EXPECT_EQ(width, "70,00");
    EXPECT_EQ(gap, "2,54");
    EXPECT_EQ(across, 2);
    EXPECT_EQ(order, 1);
    EXPECT_EQ(cut, 2);  // bit 7 wins
    EXPECT_EQ(page().width, before.width);
    EXPECT_EQ(page().down, before.down);
    EXPECT_EQ(page().flags, before.flags);
    EXPECT_FALSE(ctx.context.dataServer().Modified);

    // Reopens the same dialog: its controls must be loaded from the record again, or the choices
    // of the first run would still show. OK goes through because the cancelled run left the valid
    // 70 x 36 mm in the record, and the flags must come back without the earlier column order.
    page().flags = flag::kLayoutCutPreview;
    whenModal<TPageDialog>([&](TPageDialog* d) {
        cut = child<TRadioGroup>(d, "RadioGroup2")->ItemIndex();
        child<QPushButton>(d, "OKBtn")->click();
    });
    EXPECT_TRUE(dialog.ExecPageDialog(false));
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(page().flags, flag::kLayoutCutPreview);
}

TEST_F(PageDialog, PaperDialogTakesTheMarginsAndWarnsWhenTheLabelsDoNotFit) {
    // 3 across × 8 down of 70 × 37 mm need 8268 × 11654 thousandths of an inch; A4 is
    // 8268 × 11693, so any right margin leaves too little room.
    struct Case {
        // The room is the paper less the margin: 11693 - 39 = 11654 is just what eight rows need,
        // and 11693 - 40 = 11653 is one short. Across, a right margin of 1 leaves 8267 for 8268.
        int right, bottom;
        bool fits;
    } cases[] = {{0, 0, true}, {1, 0, false}, {0, 39, true}, {0, 40, false}};
    for (const Case& c : cases) {
        ctx.messages.messages.clear();
        paper.answer = {0, 0, c.right, c.bottom, 8268, 11693};
        whenModal<TPageDialog>([&](TPageDialog* d) {
            setField(d, "LabSizeX", 70);
            setField(d, "LabSizeY", 37);
            setField(d, "PageOfsX", 10);
            setField(d, "PageOfsY", 5);
            child<QSpinBox>(d, "LabCntX")->setValue(3);
            child<QSpinBox>(d, "LabCntY")->setValue(8);
            child<QPushButton>(d, "Button1")->click();
            EXPECT_TRUE(d->isVisible());  // the dialog stays open in every case
            child<QPushButton>(d, "OKBtn")->click();
        });
        ASSERT_TRUE(dialog.ExecPageDialog(true));
        EXPECT_EQ(paper.given.left, 394);  // 10 mm
        EXPECT_EQ(paper.given.top, 197);   // 5 mm
        EXPECT_EQ(paper.given.right, 0);
        EXPECT_EQ(page().lmargin, 0);  // the paper dialog's margins were taken
        EXPECT_EQ(page().tmargin, 0);
        if (c.fits) {
            EXPECT_TRUE(messages().isEmpty()) << c.right << "/" << c.bottom;
        } else {
            // One message only: `paperNow` is empty here, so OK adds no second warning to the one
            // from Button1.
            ASSERT_EQ(messages().size(), 1) << c.right << "/" << c.bottom;
            EXPECT_EQ(messages()[0].text, kFitMessage);
            EXPECT_EQ(messages()[0].icon, MessagePort::Icon::Error);
        }
    }
}

TEST_F(PageDialog, OkWarnsWhenTheLabelsDoNotFitTheCurrentPaperAndStillConfirms) {
    // A4 with printer margins, which OK leaves aside: the labels must lie on the paper.
    paper.paperNow = PaperSetup{250, 250, 250, 250, 8268, 11693};
    struct Case {
        // Two labels of 100 mm take 200 of A4's 210 mm, three would take 300. Nine rows of 33 mm
        // make 297 mm, exactly the paper's height, so that case would fail if the printer's bottom
        // margin were taken off or the top margin and gap did not open at zero.
        int across, down;
        double height;
        bool fits;
    } cases[] = {{3, 1, 30, false}, {2, 1, 30, true}, {2, 9, 33, true}, {2, 10, 33, false}};
    for (const Case& c : cases) {
        ctx.messages.messages.clear();
        whenModal<TPageDialog>([&](TPageDialog* d) {
            setField(d, "LabSizeX", 100);
            setField(d, "LabSizeY", c.height);
            child<QSpinBox>(d, "LabCntX")->setValue(c.across);
            child<QSpinBox>(d, "LabCntY")->setValue(c.down);
            child<QPushButton>(d, "OKBtn")->click();
        });
        // True even where the labels do not fit: unlike a bad label size, a bad fit does not keep
        // the dialog open.
        EXPECT_TRUE(dialog.ExecPageDialog(true)) << c.across << " x " << c.down;
        EXPECT_EQ(page().across, c.across);
        if (c.fits) {
            EXPECT_TRUE(messages().isEmpty()) << c.across << " x " << c.down;
        } else {
            ASSERT_EQ(messages().size(), 1) << c.across << " x " << c.down;
            EXPECT_EQ(messages()[0].text, kFitMessage);
        }
    }
}

TEST_F(PageDialog, CancelledPaperDialogChangesNothing) {
    paper.accept = false;
    // An answer that would show if it were used: the left margin would become 500 instead of 394,
    // and a label 2756 wide would not fit on paper 1000 wide.
    paper.answer = {500, 500, 0, 0, 1000, 1000};
    whenModal<TPageDialog>([&](TPageDialog* d) {
        setField(d, "LabSizeX", 70);
        setField(d, "LabSizeY", 37);
        setField(d, "PageOfsX", 10);
        child<QPushButton>(d, "Button1")->click();
        child<QPushButton>(d, "OKBtn")->click();
    });
    ASSERT_TRUE(dialog.ExecPageDialog(true));
    EXPECT_EQ(paper.shown, 1);
    EXPECT_EQ(page().lmargin, inchToUnits(10 / 25.4));
    EXPECT_TRUE(messages().isEmpty());
}

TEST(QtPageSetup, HandsTheMarginsToThePrinterAndReadsThePaperInThousandthsOfAnInch) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The last two zeros are the paper size, which handMargins ignores; the paper comes from
    // setPageSize above.
    QtPageSetup::handMargins(printer, {394, 197, 0, 20, 0, 0});
    PaperSetup read = QtPageSetup::readSetup(printer);
    EXPECT_EQ(read.paperWidth, 8268);
    EXPECT_EQ(read.paperHeight, 11693);
    EXPECT_EQ(read.left, 394);
    EXPECT_EQ(read.top, 197);
    EXPECT_EQ(read.right, 0);
    EXPECT_EQ(read.bottom, 20);

    printer.setPageOrientation(QPageLayout::Landscape);
    read = QtPageSetup::readSetup(printer);
    EXPECT_EQ(read.paperWidth, 11693);
    EXPECT_EQ(read.paperHeight, 8268);

    // The platform dialog serves native printers only; a PDF printer counts as cancelled.
    QtPageSetup port(printer);
    PaperSetup setup;
    // The refusal comes before a dialog is built, so no modal window can block the test.
    EXPECT_FALSE(port.exec(setup, nullptr));
}

}  // namespace
}  // namespace plenvo
