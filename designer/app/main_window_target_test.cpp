// The program's automation target over a real main window, offscreen.
#include "main_window_target.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>

#include "designer/model/designer_context.h"
#include "designer/model/fake_printer_service.h"
#include "designer/model/message_port.h"
#include "designer/model/prog_globals.h"
#include "designer/model/units.h"
#include "designer/ui/designer_dialogs.h"
#include "designer/ui/main_form.h"

namespace plenvo {
namespace {

// Opens no window: a preview or print request only raises its counter, which proves that the
// target reached the dialogs without a modal loop holding up the test.
class CountingDialogs : public DesignerDialogs {
  public:
    bool ExecTextDialog(bool) override { return false; }
    bool ExecExprDialog(bool) override { return false; }
    bool ExecBarcodeDialog(bool) override { return false; }
    bool ExecGraphicDialog(bool) override { return false; }
    bool ExecPictureDialog(bool) override { return false; }
    bool ExecPageDialog(bool) override { return false; }
    void ShowPreview() override { ++previews; }
    void PrintLabels() override { ++prints; }
    void ShowPrinterSetup() override {}
    void ShowAbout() override {}
    int previews = 0, prints = 0;
};

class NoFiles : public FileDialogPort {
  public:
    QString openName(QWidget*, const QString&) override { return {}; }
    QString saveName(QWidget*, const QString&, const QString&) override { return {}; }
};

class MainWindowTargetTest : public ::testing::Test {
  protected:
    // Saves a page of 2 by 1 inches through the same data server the form uses, then closes the
    // data set so that the test's OpenTemplate has to load the file.
    QString writeTemplate() {
        TDataServer& store = ctx.dataServer();
        store.NewTemplate();
        ctx.pageDat().width = inchToUnits(2.0);
        ctx.pageDat().height = inchToUnits(1.0);
        const QString path = dir.filePath("HOST.PLV");
        // EXPECT rather than ASSERT, since the ASSERT macros only compile in functions returning
        // void.
        EXPECT_TRUE(store.SaveTemplate(path));
        store.ClientDataSet.close();
        return path;
    }

    // The order of these members matters: the form is built from references to the ones above it
    // and the target from the form, and destruction runs in reverse.
    QTemporaryDir dir;
    RecordingMessagePort messages;
    FakePrinterService printers;
    DesignerContext ctx{messages, printers};
    tProgGlobals settings{dir.filePath("plenvo"), dir.path()};
    CountingDialogs dialogs;
    NoFiles files;
    TMainForm form{ctx, settings, dialogs, files, parseStartOptions({"-AUTOMATION"})};
    MainWindowTarget target{form, dialogs};
};

TEST_F(MainWindowTargetTest, HiddenWindowOpensAndPrintsWithoutComingUp) {
    ASSERT_TRUE(target.QuerySave());
    ASSERT_TRUE(target.OpenTemplate(writeTemplate()));
    EXPECT_EQ(form.windowTitle(), "Plenvo : HOST.PLV");
    EXPECT_NE(form.DesignFrame(), nullptr);
    target.BringForward();
    target.ShowPreview();
    target.PrintLabels();
    target.Minimise();
    // Checked after all the calls, so it covers BringForward and Minimise as well as opening,
    // preview and printing.
    EXPECT_TRUE(form.isHidden());
    EXPECT_EQ(dialogs.previews, 1);
    EXPECT_EQ(dialogs.prints, 1);
}

TEST_F(MainWindowTargetTest, EditShowsTheWindowUntilTheSaveQuestionLetsItClose) {
    ASSERT_TRUE(target.OpenTemplate(writeTemplate()));
    ctx.dataServer().Modified = true;
    // The first close is cancelled at the save question, the second answered No.
    messages.answers = {MessagePort::Cancel, MessagePort::No};
    int closeTries = 0;
    // A std::function, so that the lambda can refer to itself by name when it sets the next timer.
    std::function<void()> tryClose = [&] {
        EXPECT_TRUE(form.isVisible());
        ++closeTries;
        form.close();
        // Try 1 is cancelled and leaves the window visible, so a second try is timed; try 2 is
        // answered No, the window closes and closeTries ends at 2.
        if (form.isVisible()) QTimer::singleShot(10, tryClose);
    };
    QTimer::singleShot(10, tryClose);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Turns a hang into a failure: emitting closed() ends the loop inside EditModal even if the
    // window's own closing never did.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        ADD_FAILURE() << "edit did not end";
        form.hide();
        emit form.closed();
    });
    watchdog.start(5000);
    target.EditModal();
    EXPECT_EQ(closeTries, 2);
    EXPECT_FALSE(form.isVisible());
    // One save question for each of the two tries.
    EXPECT_EQ(messages.messages.size(), 2);
}

}  // namespace
}  // namespace plenvo
