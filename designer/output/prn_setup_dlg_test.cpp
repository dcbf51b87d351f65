/*
 * Drives the printer settings dialog by its buttons and checks the settings and saved templates
 * that result. Two contexts take part: the dialog works on `ctx2`, while the fixture's own context
 * writes templates for it or reads back what it saved. Template files carry the settings between
 * them, so the tests also cover what is stored and what is not.
 */
#include "prn_setup_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "designer/model/store_fixture.h"

namespace plenvo {
namespace {

// The member order matters: `ctx2` takes `printers2` and the dialog takes `ctx2`, so each must be
// constructed before its user.
class PrnSetupTest : public testing::StoreTest {
  protected:
    PrnSetupTest() : printers2({"Testdrucker", "Etiketten"}) {}

    // The printer setup as the user would use it: another printer, landscape.
    void pickLabelPrinterLandscape(QWidget*) {
        ++setups;
        // No block is passed, so only the names are selected; the orientation is set separately.
        ctx2.printers().select({"Etiketten", {}, {}}, std::nullopt);
        ctx2.printers().setOrientation(1);
    }

    FakePrinterService printers2;
    DesignerContext ctx2{messages, printers2};
    int setups = 0;
    TPrnSetupDlg dialog{ctx2, [this](QWidget* w) { pickLabelPrinterLandscape(w); }};
};

TEST_F(PrnSetupTest, OpeningShowsWhatTheLoadedTemplateStores) {
    struct Case {
        bool storePrinter, storeAll, pause, noDialog;
        // The expected radio index, for example 2 when both store flags are set.
        int choice;
    } cases[] = {{false, false, true, false, 0},
                 {true, false, false, true, 1},
                 {true, true, false, true, 2}};
    for (const Case& c : cases) {
        newLabel();
        tPrndat& prn = ctx.prnDat();
        prn.storePrinter = c.storePrinter;
        prn.storeAll = c.storeAll;
        prn.pauseEachPage = c.pause;
        prn.noDialog = c.noDialog;
        prn.device = "Testdrucker";
        ASSERT_TRUE(store().SaveTemplate(path("vorlage.plv")));
        // Loading into the second context means the dialog shows what came from the file, not the
        // values set above.
        ASSERT_TRUE(ctx2.dataServer().LoadTemplate(path("vorlage.plv")));
        dialog.show();
        EXPECT_EQ(dialog.ItemIndex(), c.choice);
        EXPECT_EQ(dialog.CheckBox1->isChecked(), c.pause);
        EXPECT_EQ(dialog.CheckBox2->isChecked(), c.noDialog);
        // Hides the dialog, so that the next round's `show` is a new opening and fills the
        // controls again.
        dialog.CancelBtn->click();
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(dialog.windowTitle(), "Drucker-Einstellungen");
    EXPECT_EQ(dialog.RadioGroup1->title(), " mit Vorlage speichern: ");
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(PrnSetupTest, OkWithTheFirstChoiceKeepsOnlyTheOrientationInTheSavedFile) {
    ctx2.dataServer().NewTemplate();
    ctx2.pageDat().width = ctx2.pageDat().height = 20000;
    dialog.show();
    dialog.SetupBtn->click();
    EXPECT_EQ(setups, 1);
    // Choice 0 must store neither printer names nor block, although the setup has just picked
    // another printer.
    dialog.setItemIndex(0);
    dialog.CheckBox1->setChecked(true);
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const tPrndat& prn = ctx2.prnDat();
    EXPECT_FALSE(prn.storePrinter || prn.storeAll);
    EXPECT_TRUE(prn.pauseEachPage);
    EXPECT_EQ(prn.device, "Etiketten");  // captured, though not to be stored
    EXPECT_EQ(prn.orientation, 1);
    // Confirming the dialog changes the settings without marking the template as modified.
    EXPECT_FALSE(ctx2.dataServer().Modified);
    ASSERT_TRUE(ctx2.dataServer().SaveTemplate(path("quer.plv")));

    ASSERT_TRUE(store().LoadTemplate(path("quer.plv")));
    // The file names no printer, so loading selects none, yet the landscape orientation still
    // reaches the fixture's printer service.
    EXPECT_TRUE(printers.selections.isEmpty());
    EXPECT_EQ(printers.orientation(), 1);
    EXPECT_TRUE(ctx.prnDat().device.isEmpty());
    EXPECT_TRUE(ctx.prnDat().pauseEachPage);
}

TEST_F(PrnSetupTest, CancelKeepsTheSettingsButThePickedPrinterStaysCurrent) {
    // A reference to the live settings, so the checks after Cancel would see any change the dialog
    // made.
    tPrndat& prn = ctx2.prnDat();
    prn.storePrinter = true;
    prn.device = "Testdrucker";
    dialog.show();
    dialog.SetupBtn->click();
    dialog.setItemIndex(2);
    dialog.CheckBox2->setChecked(true);
    dialog.CancelBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(prn.storePrinter);
    EXPECT_FALSE(prn.storeAll || prn.noDialog);
    EXPECT_EQ(prn.device, "Testdrucker");
    // The setup acts on the printer service at once, and Cancel does not undo it.
    EXPECT_EQ(printers2.currentNames().device, "Etiketten");
    // The next opening shows the settings again, not what was clicked before Cancel.
    dialog.show();
    // `storePrinter` alone gives index 1, although the radio group was left on 2.
    EXPECT_EQ(dialog.ItemIndex(), 1);
    EXPECT_FALSE(dialog.CheckBox2->isChecked());
}

}  // namespace
}  // namespace plenvo
