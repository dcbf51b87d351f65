// The automation object driving the designer's real windows in process: `PreView` shows the
// preview window over the records of the host's sink and returns when it is closed; `Edit` shows
// the main window until it is closed, after the save question for unsaved work. The windows are
// closed by timers, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include "designer/app/main_window_target.h"
#include "designer/automation/plenvo_itf.h"
#include "designer/model/designer_context.h"
#include "designer/model/fake_printer_service.h"
#include "designer/model/message_port.h"
#include "designer/model/prog_globals.h"
#include "designer/model/units.h"
#include "designer/output/lab_printer.h"
#include "designer/output/preview_form.h"
#include "designer/output/print_dialog.h"
#include "designer/output/print_target.h"
#include "designer/ui/designer_dialogs.h"
#include "designer/ui/main_form.h"

namespace plenvo {
namespace {

// A host's sink: `records` records, every event logged.
class LoggingSink : public PlenvoItfEvents {
  public:
    LoggingSink(QStringList& log, int records) : log_(log), records_(records) {}
    int OnGetFirst() override { return log_ << "first", current_ = 1, 1; }
    int OnGetNext() override { return log_ << "next", ++current_ <= records_; }
    int OnGetEof() override { return log_ << "eof", 0; }
    QString OnGetExpr(const QString& e) override {
        log_ << "expr";
        return e + QString::number(current_);
    }
    QString OnEditExpr(const QString& e) override { return e; }

  private:
    QStringList& log_;
    int records_, current_ = 0;
};

class NoPrinting : public PrintTarget, public PrintDialogPort {
  public:
    bool isPrinting() const override { return false; }
    void setDocName(const QString&) override {}
    bool beginJob(QPainter&) override { return false; }
    bool newPage() override { return false; }
    bool endJob(QPainter&) override { return false; }
    std::optional<PrintChoice> exec() override { return std::nullopt; }
};

// The preview is the real window; nothing else is opened.
class PreviewDialogs : public DesignerDialogs {
  public:
    explicit PreviewDialogs(TPreviewForm& preview) : preview_(preview) {}
    bool ExecTextDialog(bool) override { return false; }
    bool ExecExprDialog(bool) override { return false; }
    bool ExecBarcodeDialog(bool) override { return false; }
    bool ExecGraphicDialog(bool) override { return false; }
    bool ExecPictureDialog(bool) override { return false; }
    bool ExecPageDialog(bool) override { return false; }
    void ShowPreview() override { preview_.exec(); }
    void PrintLabels() override {}
    void ShowPrinterSetup() override {}
    void ShowAbout() override {}

  private:
    TPreviewForm& preview_;
};

class NoFiles : public FileDialogPort {
  public:
    QString openName(QWidget*, const QString&) override { return {}; }
    QString saveName(QWidget*, const QString&, const QString&) override { return {}; }
};

// Calls `close` on `window` once it is shown; fails the test when it never is.
void closeWhenShown(QWidget& window, int triesLeft = 500) {
    QTimer::singleShot(10, &window, [&window, triesLeft] {
        if (window.isVisible()) {
            window.close();
            if (!window.isVisible()) return;
        }
        if (triesLeft <= 0) {
            ADD_FAILURE() << "window " << window.metaObject()->className() << " stays";
            window.hide();
            return;
        }
        closeWhenShown(window, triesLeft - 1);
    });
}

class AutomationWindowTest : public ::testing::Test {
  protected:
    // 2 × 1 inch labels, 3 × 2 on the sheet, with an expression and an EAN-13.
    QString writeTemplate(const QString& name) {
        TDataServer& store = ctx.dataServer();
        store.NewTemplate();
        ctx.pageDat().width = inchToUnits(2.0);
        ctx.pageDat().height = inchToUnits(1.0);
        ctx.pageDat().across = 3;
        ctx.pageDat().down = 2;
        tItemDat& d = ctx.itemDat();
        d = tItemDat{};
        d.action = acExpression;
        d.text = "artikel.artikelnr";
        d.fname = "Arial";
        d.fsize = 8;
        d.sizex = inchToUnits(1.5);
        d.sizey = inchToUnits(0.2);
        EXPECT_TRUE(store.AppendItem());
        const QString path = dir.filePath(name);
        EXPECT_TRUE(store.SaveTemplate(path));
        store.ClientDataSet.close();
        return path;
    }

    QTemporaryDir dir;
    RecordingMessagePort messages;
    FakePrinterService printers;
    DesignerContext ctx{messages, printers};
    tProgGlobals settings{dir.filePath("plenvo"), dir.path()};
    NoPrinting noPrinting;
    TLabPrinter printRun{ctx, noPrinting, noPrinting};
    TPreviewForm preview{ctx, printRun};
    PreviewDialogs dialogs{preview};
    NoFiles files;
    TMainForm form{ctx, settings, dialogs, files, parseStartOptions({"-AUTOMATION"})};
    MainWindowTarget target{form, dialogs};
    TPlenvoItf itf{ctx, target};
};

TEST_F(AutomationWindowTest, PreViewShowsTheHostsRecordsUntilThePreviewIsClosed) {
    QStringList events;
    ASSERT_TRUE(itf.Advise(std::make_unique<LoggingSink>(events, 100)));
    itf.setFileName(writeTemplate("VORSCHAU.PLV"));
    closeWhenShown(preview);
    itf.PreView();
    EXPECT_FALSE(preview.isVisible());
    // Opening draws the design surface once; the preview then draws its sheet of six labels
    // (at least once: activation draws again).
    ASSERT_GE(events.size(), 2 + 2 + 5 * 2);
    EXPECT_EQ(events.mid(0, 2), QStringList({"first", "expr"}));
    QStringList sheet = {"first", "expr"};
    for (int i = 0; i < 5; ++i)
        sheet << "next"
              << "expr";
    EXPECT_EQ(events.mid(2, sheet.size()), sheet);
    // The main window of an automation start stays hidden.
    EXPECT_TRUE(form.isHidden());
    EXPECT_EQ(ctx.dataConnect().SourceMode(), smAutomation);
}

TEST_F(AutomationWindowTest, EditAsksTheSaveQuestionFirstAndShowsTheWindowEvenWhenCancelled) {
    const QString old = writeTemplate("ALT.PLV");
    const QString next = writeTemplate("NEU.PLV");
    ASSERT_TRUE(form.OpenTemplate(old));
    ctx.dataServer().Modified = true;
    // Cancel at the save question of Edit; No at the one of closing the window.
    messages.answers = {MessagePort::Cancel, MessagePort::No};
    itf.setFileName(next);
    bool shown = false;
    QTimer::singleShot(5, &form, [&] { shown = form.isVisible(); });
    closeWhenShown(form);
    itf.Edit();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(messages.messages.size(), 2);
    // The old template was kept.
    EXPECT_EQ(itf.FileName(), old);
}

TEST_F(AutomationWindowTest, EditOpensTheNamedTemplateAndReturnsWhenTheWindowCloses) {
    itf.setFileName(writeTemplate("NEU.PLV"));
    closeWhenShown(form);
    itf.Edit();
    EXPECT_EQ(itf.FileName(), dir.filePath("NEU.PLV"));
    EXPECT_EQ(form.windowTitle(), "Plenvo : NEU.PLV");
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace plenvo
