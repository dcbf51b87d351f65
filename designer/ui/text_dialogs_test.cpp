/*
 * Drives the text, expression, graphic and picture dialogs through their real widgets and checks
 * what they leave in the shared element record. A handler given to whenModal operates the open
 * dialog, so it is set up before the Exec call that opens it; the checks follow once that call
 * returns. Child widgets are found by object name, which makes those names part of what the tests
 * rely on. Expected sizes are computed from the dialog's own screen metrics and so follow the
 * machine's fonts and resolution.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "designer/automation/automation_provider.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "designer/ui/dialog_fixture.h"
#include "designer/ui/edit_expr.h"
#include "designer/ui/edit_graph.h"
#include "designer/ui/edit_pict.h"
#include "designer/ui/edit_text.h"
#include "designer/ui/float_edit.h"
#include "designer/ui/modal_test_support.h"
#include "designer/ui/radio_group.h"

namespace plenvo {
namespace {

using test::child;
using test::whenModal;

// Fixes the decimal comma, so that "10,0" and "0,9" read the same whatever locale the test machine
// has.
const QLocale kGerman(QLocale::German, QLocale::Germany);

// The extent of a text in the dialog's screen font, in 1/10000 inch, as the dialog must store it.
struct Extent {
    std::int32_t width, height;
};
Extent screenExtent(const QWidget& dialog, const QFont& font, const QString& text) {
    const QFontMetrics m(font, &dialog);
    // The vertical resolution divides both the width and the height. At 96 dots per inch a text 30
    // pixels wide gives 30 / 96 inch, which is 3125 units.
    const double dpi = dialog.logicalDpiY();
    return {inchToUnits(m.horizontalAdvance(text) / dpi), inchToUnits(m.height() / dpi)};
}

class TextDialogs : public ::testing::Test {
  protected:
    test::DialogContext ctx;
    QFont arial10() {
        QFont f("Arial");
        f.setPointSize(10);
        return f;
    }
};

TEST_F(TextDialogs, NewStaticTextStoresItsScreenExtentTurnedWithTheOrientation) {
    TEdit_Text dialog(ctx.context);
    const Extent abc = screenExtent(dialog, arial10(), "ABC");
    // "ABC" in a 10-point Arial is about 30 × 16 pixels at 96 pixels per inch.
    const double dpi = dialog.logicalDpiY();
    // Converts units back to pixels, 3125 * 96 / 10000 = 30. This anchors the expected extent to a
    // known size, since the later comparisons would also hold if the helper and the dialog shared
    // the same wrong measure.
    EXPECT_NEAR(abc.width * dpi / 10000, 30, 4);
    EXPECT_NEAR(abc.height * dpi / 10000, 16, 2);
    // One dialog object serves all four orientations. The text must come out as "ABC" each time,
    // which also shows that activation for a new element clears the field; otherwise the second
    // round would yield "ABCABC".
    for (int k = 0; k < 4; ++k) {
        whenModal<TEdit_Text>([k](TEdit_Text* d) {
            QTest::keyClicks(child<QLineEdit>(d, "LabeledEdit1"), "ABC");
            child<TRadioGroup>(d, "OrientBox")->item(k)->click();
            child<QPushButton>(d, "ButOK")->click();
        });
        ASSERT_TRUE(dialog.ExecTextDialog(true));
        const tItemDat& item = ctx.item();
        EXPECT_EQ(item.action, acStaticText);
        EXPECT_EQ(item.text, "ABC");
        EXPECT_EQ(item.fname, "Arial");
        EXPECT_EQ(item.fsize, 10);
        EXPECT_EQ(item.fchset, 1);
        EXPECT_EQ(item.fwidth, 0);
        EXPECT_EQ(item.orient, k);
        // At 90° and 270° the text runs vertically, so its measured width belongs in sizey and its
        // height in sizex.
        const bool turned = k == 1 || k == 3;
        EXPECT_EQ(item.sizex, turned ? abc.height : abc.width) << k;
        EXPECT_EQ(item.sizey, turned ? abc.width : abc.height) << k;
    }
}

TEST_F(TextDialogs, EmptyTextStaysOpenAndCancelAfterAFontChoiceLeavesTheElement) {
    TEdit_Text dialog(ctx.context);
    QFont seen;
    dialog.setFontChooser([&](const QFont& initial, QWidget*) {
        // Records the font the dialog offers as the starting choice, which for a new element is
        // the page's default, checked below as Arial 10.
        seen = initial;
        return QFont("Courier New", 14);
    });
    QSignalSpy cancelled(&dialog, &TTextElementDialog::cancelled);
    // Recognisable values in the element, so that any write before the cancel would show up in the
    // comparison with the copy taken below.
    ctx.item().text = "vorher";
    ctx.item().sizex = 1234;
    const tItemDat before = ctx.item();
    bool stayedOpen = false;
    whenModal<TEdit_Text>([&](TEdit_Text* d) {
        child<QPushButton>(d, "ButOK")->click();  // empty text
        // Noted inside the handler, because after the Exec call the dialog is closed in any case.
        stayedOpen = d->isVisible();
        child<QPushButton>(d, "Button3")->click();
        QTest::keyClicks(child<QLineEdit>(d, "LabeledEdit1"), "Neu");
        child<QPushButton>(d, "ButAbort")->click();
    });
    EXPECT_FALSE(dialog.ExecTextDialog(true));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(seen.family(), "Arial");
    EXPECT_EQ(seen.pointSize(), 10);
    EXPECT_TRUE(test::sameItem(ctx.item(), before));
    EXPECT_EQ(cancelled.count(), 1);

    // Escape takes the same way out as the cancel button: the call returns false and the signal
    // count goes from 1 to 2.
    whenModal<TEdit_Text>([](TEdit_Text* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_FALSE(dialog.ExecTextDialog(true));
    EXPECT_EQ(cancelled.count(), 2);
}

TEST_F(TextDialogs, ChosenFontReachesTheElementAndEditModeStartsFromTheElement) {
    TEdit_Text dialog(ctx.context);
    QFont chosen("Courier New", 14);
    chosen.setBold(true);
    chosen.setItalic(true);
    dialog.setFontChooser([&](const QFont&, QWidget*) { return chosen; });
    // Set before the dialog opens, because activation copies the page's default font, colour
    // included, into the dialog's own font.
    ctx.context.pageDat().fontColor = 0xFF;
    whenModal<TEdit_Text>([](TEdit_Text* d) {
        QTest::keyClicks(child<QLineEdit>(d, "LabeledEdit1"), "Preis");
        child<QPushButton>(d, "Button3")->click();
        child<QPushButton>(d, "ButOK")->click();
    });
    ASSERT_TRUE(dialog.ExecTextDialog(true));
    EXPECT_EQ(ctx.item().fname, "Courier New");
    EXPECT_EQ(ctx.item().fsize, 14);
    EXPECT_EQ(ctx.item().fstyle, fontstyle::kBold | fontstyle::kItalic);
    EXPECT_EQ(ctx.item().fcolor, 0xFFu);  // the font dialog has no colour: it stays

    // Edit mode: text, font and orientation from the element; OK keeps them.
    tItemDat& item = ctx.item();
    item.orient = 3;
    // Differs from the page's 0xFF, so the check after the second run tells the element's colour
    // from the page default.
    item.fcolor = 0x00FF00;
    // Taken from the element's font as the first run stored it, Courier New 14 bold italic,
    // because edit mode measures with that font and not with the page's.
    const Extent preis = screenExtent(dialog, ElementFont::ofItem(item).toQFont(), "Preis");
    QString shown;
    int orientShown = -1;
    whenModal<TEdit_Text>([&](TEdit_Text* d) {
        shown = child<QLineEdit>(d, "LabeledEdit1")->text();
        orientShown = child<TRadioGroup>(d, "OrientBox")->ItemIndex();
        child<QPushButton>(d, "ButOK")->click();
    });
    ASSERT_TRUE(dialog.ExecTextDialog(false));
    EXPECT_EQ(shown, "Preis");
    EXPECT_EQ(orientShown, 3);
    EXPECT_EQ(item.fname, "Courier New");
    EXPECT_EQ(item.fcolor, 0x00FF00u);
    // Orientation 3 is 270°, hence the swapped sides.
    EXPECT_EQ(item.sizex, preis.height);
    EXPECT_EQ(item.sizey, preis.width);
}

// Types a width into the expression dialog's width field, replacing what is there.
void typeWidth(QWidget* d, const char* mm) {
    auto* width = child<TFloatEdit>(d, "StrWidth");
    // Typing inserts at the cursor, so the old content has to go first; otherwise "35" would be
    // mixed into the "10,0" already shown.
    width->selectAll();
    QTest::keyClick(width, Qt::Key_Backspace);
    QTest::keyClicks(width, mm);
}

TEST_F(TextDialogs, ExpressionBoxIsTheGivenWidthAlongAndTheTextHeightAcross) {
    TEdit_Expr dialog(ctx.context);
    dialog.setLocale(kGerman);
    const Extent identnr = screenExtent(dialog, arial10(), "identnr");
    // One upright and one turned orientation are enough to see the given width move from sizex to
    // sizey.
    for (int k : {0, 1}) {
        QString widthShown;
        whenModal<TEdit_Expr>([&](TEdit_Expr* d) {
            widthShown = child<TFloatEdit>(d, "StrWidth")->text();
            QTest::keyClicks(child<QLineEdit>(d, "LabeledEdit1"), "identnr");
            child<TRadioGroup>(d, "OrientBox")->item(k)->click();
            typeWidth(d, "35");
            child<QPushButton>(d, "OKBtn")->click();
        });
        ASSERT_TRUE(dialog.ExecExprDialog(true));
        // Holds in the second round too: a new element starts at 10 mm again, not at the 35 mm
        // typed the round before.
        EXPECT_EQ(widthShown, "10,0");
        const tItemDat& item = ctx.item();
        EXPECT_EQ(item.action, acExpression);
        EXPECT_EQ(item.text, "identnr");
        EXPECT_EQ(item.flags, 0);
        // 35 / 25.4 inch is 1.37795 inch, which rounds to 13780 units.
        EXPECT_EQ(k == 0 ? item.sizex : item.sizey, 13780);  // 35 mm
        EXPECT_EQ(k == 0 ? item.sizey : item.sizex, identnr.height);
    }
}

TEST_F(TextDialogs, EditedExpressionWidthIsShownInWholeMillimetres) {
    TEdit_Expr dialog(ctx.context);
    dialog.setLocale(kGerman);
    tItemDat& item = ctx.item();
    item.action = acExpression;
    item.text = "preis";
    item.fname = "Arial";
    item.fsize = 10;
    // Stored as about 13937 units. The field shows 35 mm, and confirming without any change writes
    // 13780, so the element takes on the rounded width.
    item.setSizexInch(35.4 / kMmPerInch);
    QString widthShown;
    whenModal<TEdit_Expr>([&](TEdit_Expr* d) {
        widthShown = child<TFloatEdit>(d, "StrWidth")->text();
        child<QPushButton>(d, "OKBtn")->click();
    });
    ASSERT_TRUE(dialog.ExecExprDialog(false));
    EXPECT_EQ(widthShown, "35,0");
    EXPECT_EQ(item.sizex, 13780);
}

TEST_F(TextDialogs, ExpressionStaysOpenWithoutTextOrBelowOneMillimetre) {
    TEdit_Expr dialog(ctx.context);
    dialog.setLocale(kGerman);
    const tItemDat before = ctx.item();
    // Collects the visibility after each of the three OK clicks, all made within a single run of
    // the dialog.
    std::vector<bool> open;
    whenModal<TEdit_Expr>([&](TEdit_Expr* d) {
        auto* ok = child<QPushButton>(d, "OKBtn");
        ok->click();  // no expression
        open.push_back(d->isVisible());
        QTest::keyClicks(child<QLineEdit>(d, "LabeledEdit1"), "menge");
        // Just under the limit of 1 mm; the expression typed before stays in its field, so the
        // width is the sole reason left to refuse.
        typeWidth(d, "0,9");
        ok->click();
        open.push_back(d->isVisible());
        typeWidth(d, "1");
        ok->click();
        open.push_back(d->isVisible());
    });
    EXPECT_TRUE(dialog.ExecExprDialog(true));
    EXPECT_EQ(open, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(test::sameItem(ctx.item(), before));
    // The limit itself is accepted: 1 / 25.4 inch is 394 units.
    EXPECT_EQ(ctx.item().sizex, inchToUnits(1 / kMmPerInch));
}

TEST_F(TextDialogs, AlignmentComesFromTheElementAndIsKeptForTheNextNewOne) {
    TEdit_Expr dialog(ctx.context);
    tItemDat& item = ctx.item();
    item.action = acExpression;
    item.text = "name";
    item.fname = "Arial";
    item.fsize = 8;
    // One inch, or 25.4 mm, which keeps the width clear of the 1 mm minimum when OK is clicked.
    item.sizex = 10000;
    item.flags = flag::kExprCentre | flag::kExprRight;  // centre wins
    int shown = -1;
    whenModal<TEdit_Expr>([&](TEdit_Expr* d) {
        shown = child<TRadioGroup>(d, "AlignBox")->ItemIndex();
        child<TRadioGroup>(d, "AlignBox")->item(2)->click();
        child<QPushButton>(d, "OKBtn")->click();
    });
    ASSERT_TRUE(dialog.ExecExprDialog(false));
    EXPECT_EQ(shown, 1);
    // Compares the whole flags value, so the centre bit must have been cleared and not merely
    // joined by the right one.
    EXPECT_EQ(item.flags, flag::kExprRight);

    // The handler leaves AlignBox alone here; the right alignment chosen in the first run carries
    // over to the new element.
    whenModal<TEdit_Expr>([&](TEdit_Expr* d) {
        QTest::keyClicks(child<QLineEdit>(d, "LabeledEdit1"), "ort");
        child<QPushButton>(d, "OKBtn")->click();
    });
    ASSERT_TRUE(dialog.ExecExprDialog(true));
    EXPECT_EQ(item.flags, flag::kExprRight);
    EXPECT_EQ(item.alignment(), 2);
}

struct EditingClient : AutomationProvider {
    bool FireGetFirst() override { return true; }
    bool FireGetNext() override { return false; }
    bool FireGetEof() override { return true; }
    QString FireGetExpr(const QString& e) override { return e; }
    QString FireEditExpr(const QString& e) override { return "UPPER(" + e + ")"; }
};

TEST_F(TextDialogs, DoubleClickLetsTheRecordSourceEditTheExpression) {
    TEdit_Expr dialog(ctx.context);
    // The dialog is never executed here; its field exists from construction and handles the double
    // click without a modal run.
    auto* field = child<QLineEdit>(&dialog, "LabeledEdit1");
    field->setText("name");
    QTest::mouseDClick(field, Qt::LeftButton);
    EXPECT_EQ(field->text(), "name");  // no automation client: unchanged

    EditingClient client;
    ctx.context.dataConnect().Use(client);
    QTest::mouseDClick(field, Qt::LeftButton);
    EXPECT_EQ(field->text(), "UPPER(name)");
}

// OK closes these two dialogs, yet their Exec calls return false and the element stays as it was.
TEST_F(TextDialogs, PlaceholderDialogsNeverConfirm) {
    const tItemDat before = ctx.item();
    TEdit_Graph graph;
    whenModal<TEdit_Graph>([](TEdit_Graph* d) { child<QPushButton>(d, "OKBtn")->click(); });
    EXPECT_FALSE(graph.ExecGraphicDialog(true));

    QTemporaryDir dir;
    const QString good = dir.filePath("bild.png");
    const QString bad = dir.filePath("kaputt.png");
    QImage(20, 10, QImage::Format_RGB32).save(good);
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain text under a .png name: the file exists and opens but does not decode as an image.
    f.write("kein Bild");
    f.close();

    TEditPict pict(ctx.messages);
    QString next = bad;
    // The chooser captures next by reference, so assigning good between the two clicks changes the
    // file it returns.
    pict.setFileChooser([&](QWidget*) { return next; });
    whenModal<TEditPict>([&](TEditPict* d) {
        child<QPushButton>(d, "FileButton")->click();
        next = good;
        child<QPushButton>(d, "FileButton")->click();
        child<QPushButton>(d, "OKBtn")->click();
    });
    EXPECT_FALSE(pict.ExecPictureDialog(true));
    // The damaged file is picked first and the valid one second; a single message shows that the
    // first was reported and the second loaded quietly.
    ASSERT_EQ(ctx.messages.messages.size(), 1);
    EXPECT_EQ(ctx.messages.messages[0].icon, MessagePort::Icon::Error);
    EXPECT_FALSE(ctx.messages.messages[0].text.isEmpty());
    EXPECT_FALSE(child<QLabel>(&pict, "Image1")->pixmap().isNull());
    EXPECT_TRUE(test::sameItem(ctx.item(), before));
}

}  // namespace
}  // namespace plenvo
