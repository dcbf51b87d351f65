// The main window's commands, zoom fit, save questions, start-up and keyboard, offscreen.
#include "main_form.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <functional>

#include "design_picture.h"
#include "designer/model/prog_globals.h"
#include "designer_dialogs.h"
#include "focus_area.h"
#include "modal_test_support.h"
#include "surface_fixture.h"

namespace plenvo {
namespace {

using test::ElementSpec;
using test::mm;

// Replaces the modal dialogs: each call is logged in `calls`, and the insert and page dialogs
// answer at once from `element` and `pageSize`, so a test sets the user's input before it triggers
// a command. With neither set, those dialogs act as cancelled.
class DialogsStub : public DesignerDialogs {
  public:
    explicit DialogsStub(DesignerContext& ctx) : ctx_(ctx) {}
    bool ExecTextDialog(bool isNew) override { return run(acStaticText, isNew); }
    bool ExecExprDialog(bool isNew) override { return run(acExpression, isNew); }
    bool ExecBarcodeDialog(bool isNew) override { return run(acBarcode, isNew); }
    bool ExecGraphicDialog(bool isNew) override { return run(acGraphic, isNew); }
    bool ExecPictureDialog(bool isNew) override { return run(acPicture, isNew); }
    // Confirms by writing the size straight into the shared page data, without the 5 to 250 mm
    // check of TPageDialog. A cancel returns before the write, so the page data keeps its former
    // size.
    bool ExecPageDialog(bool isNew) override {
        calls.push_back(isNew ? "page new" : "page edit");
        if (!pageSize) return false;
        ctx_.pageDat().width = mm(pageSize->width());
        ctx_.pageDat().height = mm(pageSize->height());
        return true;
    }
    void ShowPreview() override { calls.push_back("preview"); }
    void PrintLabels() override { calls.push_back("print"); }
    void ShowPrinterSetup() override { calls.push_back("printer setup"); }
    void ShowAbout() override { calls.push_back("about"); }

    // The element an insert dialog fills in, or nothing for Cancel.
    std::optional<tItemDat> element;
    std::optional<QSizeF> pageSize;  // millimetres the page dialog sets; nothing for Cancel
    // Grows over the whole test, so a comparison of the full list also has to include the entry
    // left by an earlier FileNew.
    QStringList calls;

  private:
    // Logs before it decides, so a cancelled dialog leaves its trace too. An element whose action
    // differs from the requested kind counts as Cancel; a matching one is copied into the
    // context's item data as the dialog's result.
    bool run(int kind, bool isNew) {
        calls.push_back(QStringLiteral("element %1 %2").arg(kind).arg(isNew ? "new" : "edit"));
        if (!element || element->action != kind) return false;
        ctx_.itemDat() = *element;
        return true;
    }
    DesignerContext& ctx_;
};

// Answers the file dialogs with preset names; an empty answer, which is also the initial state,
// means Cancel. Open and save calls share the list of folders, while `proposals` grows with save
// calls alone, so its size tells how often a save dialog was asked for.
class FilesStub : public FileDialogPort {
  public:
    QString openName(QWidget*, const QString& dir) override {
        dirs.push_back(dir);
        return openAnswer;
    }
    QString saveName(QWidget*, const QString& dir, const QString& proposed) override {
        dirs.push_back(dir);
        proposals.push_back(proposed);
        return saveAnswer;
    }
    QString openAnswer, saveAnswer;
    QStringList dirs, proposals;
};

// Wires a real main window to the fixture's context and to the stubs. Tests reach the shared store
// both through the window and directly, for instance to set Modified without an edit.
class MainFormTest : public test::DesignerFixture {
  protected:
    // Creates the window on the first call and returns the same one afterwards, so `start` counts
    // in that first call alone; a test that wants other options must reset `form_` before.
    TMainForm& form(StartOptions start = {}) {
        if (!form_) form_ = std::make_unique<TMainForm>(ctx, settings, dialogs, files, start);
        return *form_;
    }
    // An unknown name fails the test but does not crash it: EXPECT_NE lets execution go on, so the
    // null check in the return is needed.
    bool enabled(const char* name) {
        QAction* a = form().command(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a && a->isEnabled();
    }
    // A template file with one static text on a label of the given size.
    QString writeTemplate(const QString& name, double wMm, double hMm,
                          std::initializer_list<ElementSpec> elements = {{acStaticText, "A"}}) {
        // Builds the template in the same store the window uses. Once it is saved, the dataset is
        // closed and the page data reset, so a later open has to take its content from the file.
        newLabel(wMm, hMm);
        for (const ElementSpec& e : elements)
            addElement(e);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(store().SaveTemplate(path));
        store().ClientDataSet.close();
        ctx.pageDat() = tPageDat{};
        return path;
    }
    // Needs an open surface: DesignFrame() is null while no template is shown.
    QSize pictureSize() { return form().DesignFrame()->picture()->size(); }

    // The declaration order matters: `settings` takes its paths from `dir`, and `form_` comes last
    // so that it is destroyed before the settings, dialogs and files it borrows.
    QTemporaryDir dir;
    tProgGlobals settings{dir.filePath("plenvo"), dir.path()};
    DialogsStub dialogs{ctx};
    FilesStub files;
    std::unique_ptr<TMainForm> form_;
};

TEST_F(MainFormTest, StartsWithoutTemplateAndOnlyTheAlwaysCommandsEnabled) {
    TMainForm& f = form();
    EXPECT_EQ(f.windowTitle(), "Plenvo");
    EXPECT_EQ(f.size(), QSize(700, 473));
    EXPECT_EQ(f.panelText(0), " Label");
    EXPECT_EQ(f.panelText(1), "X:");
    EXPECT_EQ(f.panelText(3), "");
    // The window has not been shown yet, so the default font is already in the shared page data
    // when the constructor returns.
    EXPECT_EQ(ctx.pageDat().fontName, "Arial");
    EXPECT_EQ(ctx.pageDat().fontSize, 8);
    for (const char* n : {"FileNew", "FileOpen", "FilePageSetup", "FileEnd", "Voreinstellungen1",
                          "HelpAbout", "SpeedButNew", "SpeedButOpen"})
        EXPECT_TRUE(enabled(n)) << n;
    // These depend on an open template. The printer setup is among them, while the page setup
    // belongs to the list above.
    for (const char* n : {"mWorkUndo", "SpeedButSave", "SpeedButErase", "mInsertText", "mViewList",
                          "FilePrintSetup", "SpeedButGraphic"})
        EXPECT_FALSE(enabled(n)) << n;
    EXPECT_EQ(f.command("SpeedButOpen")->toolTip(), "Labelvorlage öffnen");
    EXPECT_EQ(f.command("mInsertLines")->statusTip(), "Zeichen-Element einfügen");
    EXPECT_EQ(f.command("SpeedButGraphic")->toolTip(), "Graphic-Element einfügen");
    EXPECT_EQ(f.command("FileOpen")->text(), "&Oeffnen");
    EXPECT_EQ(f.DesignFrame(), nullptr);
    // Tool buttons in the order of the command table, separated after Save, Print, Undo, Erase.
    QStringList bar;
    // Separators are written as bars, so one string checks both the order and the grouping of the
    // buttons.
    for (QAction* a : f.findChild<QToolBar*>("ToolBar1")->actions())
        bar << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(bar.join(' '),
              "SpeedButNew SpeedButOpen SpeedButSave | SpeedButPreview SpeedButPrint | "
              "SpeedButUndo | SpeedButErase | SpeedButSelect SpeedButText SpeedButExpr "
              "SpeedButBarCode SpeedButGraphic SpeedButPicture");
    QStringList menus;
    for (QAction* a : f.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"&Datei", "&Bearbeiten", "&Einfügen", "&Ansicht",
                                  "&Konfigurieren", "&Hilfe"}));
}

// The page dialog is confirmed here, yet the window's own label size check refuses 6 by 6 mm, a
// size that the 5 to 250 mm limits of TPageDialog would let through. No surface is built and the
// caption gets no file part.
TEST_F(MainFormTest, SixMillimetreLabelShowsNoSurfaceAndKeepsSaveDisabled) {
    dialogs.pageSize = QSizeF(6, 6);
    form().FileNew();
    EXPECT_EQ(form().DesignFrame(), nullptr);
    EXPECT_FALSE(form().LabelSizeValid());
    EXPECT_FALSE(enabled("FileSave"));
    EXPECT_FALSE(enabled("SpeedButSave"));
    EXPECT_FALSE(enabled("mInsertText"));
    EXPECT_EQ(form().windowTitle(), "Plenvo");
}

// One label size in millimetres, with the design zoom and the picture size in pixels expected for
// it.
struct ZoomCase {
    double wMm, hMm;
    double zoom;
    QSize picture;
};

// The expected zooms are powers of √2. The pixels follow from millimetres / 25.4 * 96 dpi * zoom:
// 20 mm at 4√2 gives 427.6, so 428; 300 mm at 0.5/√2 gives 400.9, so 401; 70 mm at 2 gives 529.1,
// so 529.
TEST_F(MainFormTest, ZoomFitEnlargesSmallLabelsAndShrinksLargeOnes) {
    const ZoomCase cases[] = {{20, 10, 4 * M_SQRT2, {428, 214}},
                              {300, 300, 0.5 / M_SQRT2, {401, 401}},
                              {70, 36, 2.0, {529, 272}}};
    // The pixel sizes in the table hold for 96 dpi; at another resolution the test stops here
    // instead of failing case by case.
    ASSERT_EQ(form().logicalDpiX(), 96);
    for (const ZoomCase& c : cases) {
        dialogs.pageSize = QSizeF(c.wMm, c.hMm);
        form().FileNew();
        ASSERT_NE(form().DesignFrame(), nullptr) << c.wMm;
        EXPECT_NEAR(ctx.metrics().DesignZoom, c.zoom, 1e-12) << c.wMm;
        EXPECT_EQ(pictureSize(), c.picture) << c.wMm;
        EXPECT_EQ(form().windowTitle(), "Plenvo : [NEU]");
        // The numbers are formatted with the default locale, so the check holds with a decimal
        // comma as well as with a point.
        EXPECT_EQ(form().panelText(0),
                  QStringLiteral(" Label %1 mm  *  %2 mm")
                      .arg(QLocale().toString(c.wMm, 'f', 2), QLocale().toString(c.hMm, 'f', 2)));
        EXPECT_TRUE(enabled("FileSave"));
        EXPECT_TRUE(enabled("mInsertBarcode"));
    }
}

TEST_F(MainFormTest, OpenedTemplateIsShownAndUndoRightAfterItDisablesItself) {
    const QString path = writeTemplate("GROSS.PLV", 300, 300);
    files.openAnswer = path;
    form().FileOpen();
    ASSERT_NE(form().DesignFrame(), nullptr);
    EXPECT_EQ(form().windowTitle(), "Plenvo : GROSS.PLV");
    EXPECT_EQ(pictureSize(), QSize(401, 401));
    EXPECT_TRUE(enabled("mWorkUndo"));  // switched on with the template-shown group
    // Nothing has been changed since the file was opened, so this undo has nothing to take back:
    // it leaves the text A in place and switches both undo commands off.
    form().Undo();
    EXPECT_FALSE(enabled("mWorkUndo"));
    EXPECT_FALSE(enabled("SpeedButUndo"));
    EXPECT_EQ(texts(), QStringList({"A"}));
}

// The save query switches file commands off, as NamedTemplateQuestionNamesTheFile shows. When the
// page dialog is then cancelled, FileNew has to put them back, or the old template could no longer
// be saved or printed.
TEST_F(MainFormTest, NewCancelledInItsPageSetupLeavesTheOldTemplateAsItWas) {
    files.openAnswer = writeTemplate("ALT.PLV", 70, 36);
    form().FileOpen();
    ASSERT_NE(form().DesignFrame(), nullptr);
    const char* const commands[] = {"FileSave",    "FileSaveAs",    "FilePrint",     "SpeedButSave",
                                    "FilePreview", "SpeedButPrint", "FilePrintSetup"};
    // The commands must be on beforehand, otherwise finding them on after the cancel would prove
    // nothing.
    for (const char* n : commands)
        ASSERT_TRUE(enabled(n)) << n;
    dialogs.pageSize.reset();  // Cancel in the page setup of the new template
    form().FileNew();
    EXPECT_EQ(dialogs.calls.back(), "page new");
    for (const char* n : commands)
        EXPECT_TRUE(enabled(n)) << n;
    EXPECT_NE(form().DesignFrame(), nullptr);
    EXPECT_EQ(form().windowTitle(), "Plenvo : ALT.PLV");
    // `openAnswer` still holds the path of the old template, so this checks that the store kept
    // its file name.
    EXPECT_EQ(store().FileName, files.openAnswer);
}

TEST_F(MainFormTest, StandardKeysRunTheirCommandsAndZoomTheDesignView) {
    const struct {
        const char* name;
        QKeySequence key;
    } keys[] = {
        {"FileNew", QKeySequence("Ctrl+N")},     {"FileOpen", QKeySequence("Ctrl+O")},
        {"FileSave", QKeySequence("Ctrl+S")},    {"FileSaveAs", QKeySequence("Ctrl+Shift+S")},
        {"FilePrint", QKeySequence("Ctrl+P")},   {"mWorkUndo", QKeySequence("Ctrl+Z")},
        {"FileEnd", QKeySequence("Ctrl+Q")},     {"HelpAbout", QKeySequence("F1")},
        {"ViewZoomIn", QKeySequence("Ctrl++")},  {"ViewZoomOut", QKeySequence("Ctrl+-")},
        {"ViewZoomFit", QKeySequence("Ctrl+0")},
    };
    for (const auto& k : keys)
        EXPECT_EQ(form().command(k.name)->shortcut(), k.key) << k.name;

    files.openAnswer = writeTemplate("ZOOM.PLV", 70, 36);
    form().show();
    // Qt delivers window shortcuts to the active window, so the key clicks have to wait until the
    // form is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    QTest::keyClick(&form(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_NE(form().DesignFrame(), nullptr);
    // Reference for the steps that follow: one step in gives fitted * √2, two steps out from there
    // give fitted / √2, and Ctrl+0 returns to the fitted zoom with the same picture size.
    const double fitted = ctx.metrics().DesignZoom;
    const QSize size = pictureSize();
    QTest::keyClick(&form(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NEAR(ctx.metrics().DesignZoom, fitted * std::sqrt(2.0), 1e-9);
    EXPECT_GT(pictureSize().width(), size.width());
    QTest::keyClick(&form(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&form(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_NEAR(ctx.metrics().DesignZoom, fitted / std::sqrt(2.0), 1e-9);
    QTest::keyClick(&form(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_NEAR(ctx.metrics().DesignZoom, fitted, 1e-9);
    EXPECT_EQ(pictureSize(), size);
    QTest::keyClick(&form(), Qt::Key_F1);
    EXPECT_EQ(dialogs.calls.back(), "about");
    dialogs.pageSize.reset();
    // The page dialog counts as cancelled; its log entry is enough to show that Ctrl+N reached
    // FileNew.
    QTest::keyClick(&form(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(dialogs.calls.back(), "page new");
}

TEST_F(MainFormTest, TheFileMenuListsTheLastTemplatesAndOpensThem) {
    const QString first = writeTemplate("ERSTE.PLV", 70, 36);
    const QString second = writeTemplate("ZWEITE.PLV", 50, 30);
    for (const QString& f : {first, second}) {
        files.openAnswer = f;
        form().FileOpen();
    }
    // Newest first: the file opened second leads the list.
    EXPECT_EQ(settings.recent.files(), QStringList({second, first}));
    auto* recent = form().findChild<QMenu*>("mRecent");
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 2);
    // The ampersand makes the digit the mnemonic of the entry. The text has the bare file name,
    // while the tool tip carries the whole path.
    EXPECT_EQ(recent->actions()[0]->text(), "&1 ZWEITE.PLV");
    EXPECT_EQ(recent->actions()[1]->toolTip(), first);
    // Reopening an entry moves it to the front instead of adding it twice: ZWEITE, ERSTE becomes
    // ERSTE, ZWEITE, which the settings read back below confirm.
    recent->actions()[1]->trigger();
    EXPECT_EQ(form().windowTitle(), "Plenvo : ERSTE.PLV");
    EXPECT_EQ(recent->actions()[0]->text(), "&1 ERSTE.PLV");
    // Kept in the settings file at the end.
    ASSERT_TRUE(settings.writeIfNeeded());
    // Built with the same paths as `settings`, so it reads the file that was just written.
    tProgGlobals again{dir.filePath("plenvo"), dir.path()};
    again.read();
    EXPECT_EQ(again.recent.files(), QStringList({first, second}));
}

TEST_F(MainFormTest, FailedOpenKeepsTheCaption) {
    // No file of this name was written, so the load fails: a message appears, and the window keeps
    // its plain caption and has no surface.
    files.openAnswer = dir.filePath("FEHLT.PLV");
    form().FileOpen();
    EXPECT_EQ(form().windowTitle(), "Plenvo");
    EXPECT_EQ(form().DesignFrame(), nullptr);
    EXPECT_FALSE(messages.messages.isEmpty());
}

TEST_F(MainFormTest, SaveAsCancelledSavesNothingAndAsksNothing) {
    const QString path = writeTemplate("ARTIKEL.PLV", 70, 36);
    const QDateTime before = QFileInfo(path).lastModified();
    ASSERT_TRUE(form().OpenTemplate(path));
    files.saveAnswer.clear();
    // Lets the clock move on, so that a rewrite of the file would show as a newer time stamp.
    QTest::qWait(20);
    form().FileSaveAs();
    // The dialog was reached and offered the absolute path of the open template; the empty answer
    // then ended the command before the overwrite question.
    EXPECT_EQ(files.proposals, QStringList({QFileInfo(path).absoluteFilePath()}));
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(QFileInfo(path).lastModified(), before);
}

TEST_F(MainFormTest, SaveAsOverAnExistingFileAsksAndOnlyYesOverwrites) {
    const QString path = writeTemplate("ARTIKEL.PLV", 70, 36);
    // The target holds B and the open template holds A, so the text found after reopening the
    // target tells which of the two is on disk.
    const QString other = writeTemplate("ANDERE.PLV", 50, 30, {{acStaticText, "B"}});
    ASSERT_TRUE(form().OpenTemplate(path));
    files.saveAnswer = other;
    messages.answers = {MessagePort::No};
    form().FileSaveAs();
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text,
              "Achtung!\nDatei ANDERE.PLV exstiert bereits.\nÜberschreiben?");
    EXPECT_EQ(messages.messages[0].buttons, MessagePort::Yes | MessagePort::No);
    EXPECT_EQ(form().windowTitle(), "Plenvo : ARTIKEL.PLV");
    messages.answers = {MessagePort::Yes};
    form().FileSaveAs();
    EXPECT_EQ(form().windowTitle(), "Plenvo : ANDERE.PLV");
    // Loads from the file again: finding A shows that the second run replaced the content and not
    // just the caption.
    ASSERT_TRUE(form().OpenTemplate(other));
    EXPECT_EQ(texts(), QStringList({"A"}));
}

// Walks through the ways out of the save question for a template without a name: Cancel stops the
// close, Yes leads to a save dialog whose cancel stops it as well, and No lets the window close.
TEST_F(MainFormTest, CloseWithUnsavedChangesStaysOpenOnCancelAndOnACancelledSaveDialog) {
    dialogs.pageSize = QSizeF(70, 36);
    form().FileNew();
    form().show();
    // Set directly, so that the save question is due without an edit on the surface.
    store().Modified = true;
    messages.answers = {MessagePort::Cancel};
    EXPECT_FALSE(form().close());
    EXPECT_TRUE(form().isVisible());
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, "Achtung!\nSoll die Labelvorlage gespeichernt werden?");
    EXPECT_EQ(messages.messages[0].buttons,
              MessagePort::Yes | MessagePort::No | MessagePort::Cancel);
    messages.answers = {MessagePort::Yes};
    files.saveAnswer.clear();
    EXPECT_FALSE(form().close());
    EXPECT_TRUE(form().isVisible());
    // One proposal after two close attempts: the first one, answered with Cancel, did not get as
    // far as a save dialog.
    EXPECT_EQ(files.proposals.size(), 1);
    messages.answers = {MessagePort::No};
    EXPECT_TRUE(form().close());
}

TEST_F(MainFormTest, NamedTemplateQuestionNamesTheFile) {
    ASSERT_TRUE(form().OpenTemplate(writeTemplate("ARTIKEL.PLV", 70, 36)));
    store().Modified = true;
    messages.answers = {MessagePort::Yes};
    EXPECT_TRUE(form().QuerySave());
    EXPECT_EQ(messages.messages[0].text,
              "Achtung!\nSollen die Änderungen an ARTIKEL.PLV gespeichernt werden?");
    EXPECT_FALSE(store().Modified);  // saved under its name without a dialog
    EXPECT_TRUE(files.proposals.isEmpty());
    // A query that lets the caller go on leaves the file commands off. A caller that stops
    // afterwards has to restore them, as the test of the cancelled FileNew checks.
    EXPECT_FALSE(enabled("FileSave"));
    EXPECT_FALSE(enabled("FilePrint"));
}

TEST_F(MainFormTest, CommandLineFileIsOpenedAtFirstShowUnlessStartedByAutomation) {
    const QString path = writeTemplate("START.PLV", 70, 36);
    {
        // The reference lives in an inner scope because `form_.reset()` below destroys the window
        // it refers to.
        TMainForm& f = form(parseStartOptions({path}));
        EXPECT_TRUE(f.OpenParamPending());
        f.show();
        // Polls while the event loop runs, so the file may also be opened after show() has
        // returned.
        QTRY_COMPARE(f.windowTitle(), QStringLiteral("Plenvo : START.PLV"));
        EXPECT_FALSE(f.OpenParamPending());
    }
    form_.reset();
    // Closes the template of the first window, so that IsActive() at the end speaks for the second
    // window alone.
    store().ClientDataSet.close();
    // With the switch in front of the path the file is not taken up: nothing is pending, and
    // showing the window opens nothing.
    TMainForm& f = form(parseStartOptions({"-Automation", path}));
    EXPECT_FALSE(f.OpenParamPending());
    f.show();
    // Gives a deferred open the chance to run before the test concludes that none happened.
    QTest::qWait(20);
    EXPECT_EQ(f.windowTitle(), "Plenvo");
    EXPECT_FALSE(store().IsActive());
}

TEST_F(MainFormTest, OpenDialogStartsInTheLabelFolder) {
    QTemporaryDir labels;
    settings.labelDir = labels.path();
    // This test uses the real file dialogs with a window of its own; `f` is declared after `real`
    // and is therefore destroyed before it.
    QtFileDialogs real;
    TMainForm f(ctx, settings, dialogs, real, {});
    QString seenDir, seenTitle;
    // Has to be armed before FileOpen, which blocks in the dialog's event loop. The callback runs
    // inside that loop and must close the dialog, or FileOpen would not return.
    test::whenModal<QFileDialog>([&](QFileDialog* d) {
        seenDir = d->directory().absolutePath();
        seenTitle = d->windowTitle();
        EXPECT_TRUE(d->nameFilters().join(' ').contains("*.PLV"));
        d->reject();
    });
    f.FileOpen();
    EXPECT_EQ(seenDir, QDir(labels.path()).absolutePath());
    EXPECT_EQ(seenTitle, "Label-Datei öffnen");
    EXPECT_FALSE(store().IsActive());
}

TEST_F(MainFormTest, InsertedBarcodeIsPlacedWithTheNextClick) {
    dialogs.pageSize = QSizeF(70, 36);
    form().FileNew();
    form().show();
    tItemDat bc;
    bc.action = acBarcode;
    bc.text = "4006381333931";
    bc.setBarcodeType(bcEan13);
    bc.len = 13;
    bc.fwidth = 130;
    // An EAN-13 symbol is 95 modules wide; with `fwidth` 130 for each module that makes 95 * 130 =
    // 12350.
    bc.sizex = 95 * 130;
    bc.sizey = 3000;
    dialogs.element = bc;
    // Confirming the dialog does not insert yet: the window enters the placing state, and panel 3
    // names the action until a click on the surface sets the position.
    form().command("SpeedButBarCode")->trigger();
    EXPECT_EQ(form().panelText(3), "Aktion : Barcode");
    EXPECT_EQ(form().EditState(), esPlacing);
    QTest::mouseClick(form().DesignFrame()->picture(), Qt::LeftButton, {}, {30, 30});
    EXPECT_EQ(form().EditState(), esIdle);
    EXPECT_EQ(form().panelText(3), "");
    EXPECT_EQ(texts(), QStringList({"4006381333931"}));
    EXPECT_TRUE(enabled("mWorkUndo"));
    EXPECT_TRUE(store().Modified);
    // One undo takes back the whole insertion, and with nothing further to undo the command goes
    // off again.
    form().Undo();
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_FALSE(enabled("SpeedButUndo"));
}

TEST_F(MainFormTest, KeysNudgeAndEraseOnlyTheSelectedElementAndNotWhileTheListIsShown) {
    ASSERT_TRUE(form().OpenTemplate(writeTemplate(
        "ZWEI.PLV", 70, 36, {{acStaticText, "A"}, {acStaticText, "B", mm(40), mm(20)}})));
    form().show();
    QWidget* pic = form().DesignFrame()->picture();
    QTest::mouseClick(pic, Qt::LeftButton, {}, {3, 3});
    ASSERT_EQ(form().EditState(), esSelected);
    QTest::keyClick(&form(), Qt::Key_Right);
    EXPECT_EQ(texts(), QStringList({"B", "A"}));
    // The nudged A now stands behind B in the store, so the last posx belongs to A. The value also
    // aims the later click at the element's new place.
    const qint64 nudged = column("posx").last();
    EXPECT_GT(nudged, 0);
    // The list is shown and another row chosen: no key reaches the surface.
    form().ViewList();
    auto* grid = form().findChild<QTableView*>("DBGrid1");
    ASSERT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->columnCount(), 19);
    // Row 0 is B, so B becomes the store's current record while A is still the selected element.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(&form(), Qt::Key_Delete);
    QTest::keyClick(&form(), Qt::Key_Left);
    EXPECT_EQ(texts(), QStringList({"B", "A"}));
    EXPECT_EQ(form().EditState(), esSelected);  // switching views leaves the state
    // Back in the design view the store's current record is B: the selection is dropped.
    form().ViewDesigner();
    EXPECT_EQ(form().EditState(), esIdle);
    // With the selection gone Delete has no target, even though B is the current record.
    QTest::keyClick(&form(), Qt::Key_Delete);
    EXPECT_EQ(texts(), QStringList({"B", "A"}));
    // Selected again, Escape ends the selection and Delete then does nothing.
    QTest::mouseClick(pic, Qt::LeftButton, {}, {static_cast<int>(nudged * 0.0136) + 3, 3});
    ASSERT_EQ(form().EditState(), esSelected);
    QTest::keyClick(&form(), Qt::Key_Escape);
    QTest::keyClick(&form(), Qt::Key_Delete);
    EXPECT_EQ(texts(), QStringList({"B", "A"}));
    // The counter-check: on a selected element the same key does delete, so the unchanged texts
    // above are not due to key events that got lost.
    QTest::mouseClick(pic, Qt::LeftButton, {}, {3, 3});
    QTest::keyClick(&form(), Qt::Key_Delete);
    EXPECT_EQ(texts(), QStringList({"B"}));
}

TEST_F(MainFormTest, ATemplateOpenedFromTheListViewIsShownInTheDesignView) {
    const QString path = writeTemplate("LISTE.PLV", 70, 36);
    ASSERT_TRUE(form().OpenTemplate(path));
    form().show();
    form().ViewList();
    auto* grid = form().findChild<QTableView*>("DBGrid1");
    ASSERT_TRUE(grid->isVisible());
    // Even the file that is already open has to bring the design surface back in front of the
    // list.
    ASSERT_TRUE(form().OpenTemplate(path));
    EXPECT_FALSE(grid->isVisible());
    EXPECT_TRUE(form().DesignFrame()->isVisible());
    // Page setup cancelled from the list returns to the design view as well.
    form().ViewList();
    // `pageSize` was not set, so the stub answers this page setup with Cancel.
    form().FilePageSetup();
    EXPECT_FALSE(grid->isVisible());
    EXPECT_TRUE(form().DesignFrame()->isVisible());
}

TEST_F(MainFormTest, PageSetupReLaysOutTheSurfaceAndCancelledLeavesIt) {
    dialogs.pageSize = QSizeF(70, 36);
    form().FileNew();
    TEditFrame* first = form().DesignFrame();
    dialogs.pageSize.reset();
    form().FilePageSetup();
    // The same pointer means that a cancelled page setup did not rebuild the surface.
    EXPECT_EQ(form().DesignFrame(), first);
    dialogs.pageSize = QSizeF(20, 10);
    form().FilePageSetup();
    ASSERT_NE(form().DesignFrame(), nullptr);
    // 20 by 10 mm has the fitted zoom 4√2, as in the zoom test, so the zoom was fitted anew and
    // not kept from the 70 mm label.
    EXPECT_EQ(pictureSize(), QSize(428, 214));
    EXPECT_EQ(dialogs.calls, QStringList({"page new", "page edit", "page edit"}));
}

TEST_F(MainFormTest, PrintClearsTheSkipMarksAndPreviewAndSetupReachTheirWindows) {
    dialogs.pageSize = QSizeF(70, 36);
    form().FileNew();
    // The print stub merely logs its call, so the mark can only be cleared by the window's own
    // print command.
    ctx.skipMarks().set(1, 1);
    form().command("SpeedButPrint")->trigger();
    EXPECT_FALSE(ctx.skipMarks().isSet(1, 1));
    form().command("FilePreview")->trigger();
    form().command("FilePrintSetup")->trigger();
    form().command("HelpAbout")->trigger();
    EXPECT_EQ(dialogs.calls,
              QStringList({"page new", "print", "preview", "printer setup", "about"}));
}

}  // namespace
}  // namespace plenvo
