// REP-EDIT through the runner's ReportEdit with the real designer: the window it opens, the
// compaction after a save and none after a close without saving, and a layout another user
// holds while it is to be compacted.
#include "runner/report/designer/designer_opener.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "runner/core/application.h"
#include "runner/core/quiet_windows.h"
#include "runner/core/runner_context.h"
#include "runner/merch/report_output.h"
#include "runner/report/designer/design_scene.h"
#include "runner/report/designer/design_units.h"
#include "runner/report/designer/runner_designer.h"
#include "runner/report/layout_reader.h"
#include "runner/report/layout_writer.h"
#include "runner/report/output/report_preview.h"
#include "runner/util/recording_user_interface.h"
#include "tests/support/installation_tables.h"
#include "tests/support/test_installation.h"
#include "xbase/base/error.h"
#include "xbase/session/session.h"

namespace portiva::report::designer {
namespace {

// The application's windows as far as ReportEdit uses them: none but the main window's size.

// Report windows whose designer is the real one, driven by the test while it is open.
struct DesignerWindows : ReportWindows {
    RunnerContext& ctx;
    MainWindowFrame frame{{1024, 768}};
    DesignerHooks hooks;
    std::vector<DesignerWindow> opened;
    explicit DesignerWindows(RunnerContext& c) : ctx(c) {}
    MainWindowFrame mainWindowFrame() const override { return frame; }
    void setMainWindowFrame(const MainWindowFrame& f) override { frame = f; }
    bool openDesigner(const DesignerWindow& w) override {
        opened.push_back(w);
        return openDesignerWindow(w, ctx.session(), nullptr, hooks);
    }
    void browseTable(const BrowseWindow&) override {}
};

class ReportEditDesigner : public ::testing::Test {
  protected:
    ReportEditDesigner() {
        for (const char* dir : {"REPORTS", "LABELS", "SYS", "PROGS", "EXPORT", "DATEN"})
            inst_.makeDir(dir);
        inst_.writeFile("TILVERO.INI", "");
        EXPECT_TRUE(ctx_->loadSettings());
        app_.setReportWindows(&windows_);
        ctx_->setErrorReporter([this](const xbase::Error& e) { reported_.push_back(e.what()); });
        samples::writeTable(inst_.path("DATEN/artikel.dbf"), "identnr C(8), preis N(8,2)",
                            {{{"identnr", xbase::Value::character("00000001")}}}, {});
        ctx_->session().use(inst_.path("DATEN/artikel.dbf"));
        DesignerPrompts p;
        p.inform = [this](QWidget*, const QString& t) { told_ << t; };
        p.askSave = [this](QWidget*, const QString&) { return answer_; };
        p.askText = [](QWidget*, const QString&) { return QString("Neu"); };
        windows_.hooks.prompts = p;
    }
    static std::unique_ptr<RunnerContext> context(const samples::TestInstallation& inst,
                                                  RecordingUserInterface*& ui) {
        RunnerOptions o;
        o.baseDirectory = inst.base();
        o.sessionSequenceFile = inst.path("seq");
        auto port = std::make_unique<RecordingUserInterface>();
        ui = port.get();
        o.ui = std::move(port);
        return std::make_unique<RunnerContext>(std::move(o));
    }
    std::string layout() const { return inst_.path("REPORTS/liste.frx"); }
    // What the user does in the open designer: a label added into the detail band.
    static void addLabel(LayoutDesigner& d) {
        d.action("ActInsertLabel")->trigger();
        const double y = d.scene().geometry().top(1) + mmToFru(2);
        QTest::mouseClick(d.view().viewport(), Qt::LeftButton, {},
                          d.view().mapFromScene(QPointF(fruToPixels(mmToFru(30)), fruToPixels(y))));
    }
    std::filesystem::file_time_type stamp() const {
        return std::filesystem::last_write_time(layout());
    }

    samples::TestInstallation inst_;
    RecordingUserInterface* ui_ = nullptr;
    std::unique_ptr<RunnerContext> ctx_ = context(inst_, ui_);
    ErrorHandling errors_{ctx_->globals(), *ui_, "PORTIVA"};
    testing::QuietWindows appWindows_;
    cApplication app_{*ctx_, errors_, appWindows_};
    DesignerWindows windows_{*ctx_};
    std::vector<std::string> reported_;
    QStringList told_;
    int answer_ = 1;
};

TEST_F(ReportEditDesigner, CompactsAfterASaveAndNotAfterAClose) {
    xbase::PosixFileSystem files;
    writeLayout(files, layout(), emptyReport());
    // The user closes without a change: the file is not touched, and no compaction is tried
    // (it would fail while another user has the layout open).
    ctx_->session().settings().retry = std::chrono::milliseconds(0);
    const auto untouched = stamp();
    windows_.hooks.shown = [](LayoutDesigner& d) { d.close(); };
    {
        xbase::Session other;
        other.use(layout());
        ReportEdit(*ctx_, app_, "liste", "Berichts-Designer: liste");
    }
    EXPECT_TRUE(reported_.empty());
    ASSERT_EQ(windows_.opened.size(), 1u);
    EXPECT_EQ(windows_.opened[0].title, "Berichts-Designer: liste");
    EXPECT_EQ(stamp(), untouched);
    // The designer came as the runner asked: its title (the runner's Windows-1252 text), always
    // on top, modal.
    windows_.hooks.shown = [](LayoutDesigner& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Berichts-Designer: liste für Filialen"));
        EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(d.windowModality(), Qt::ApplicationModal);
        // The main window less 8 pixels wide and 82 high, also the least size.
        EXPECT_EQ(d.size(), QSize(1016, 686));
        EXPECT_EQ(d.minimumSize(), QSize(1016, 686));
        addLabel(d);
        d.close();  // "Ja" to saving
    };
    ReportEdit(*ctx_, app_, "liste", "Berichts-Designer: liste f\xFCr Filialen");
    EXPECT_NE(stamp(), untouched);
    EXPECT_TRUE(reported_.empty());
    const Layout saved = readLayout(files, layout());
    ASSERT_EQ(saved.objects.size(), 1u);
    EXPECT_EQ(saved.objects[0].text, "Neu");
    // Changed but not saved ("Nein"): the file stays as it was.
    answer_ = 0;
    const auto before = stamp();
    windows_.hooks.shown = [](LayoutDesigner& d) {
        addLabel(d);
        d.close();
    };
    {
        xbase::Session other;
        other.use(layout());
        ReportEdit(*ctx_, app_, "liste", "Berichts-Designer: liste");
    }
    EXPECT_TRUE(reported_.empty());
    EXPECT_EQ(stamp(), before);
    EXPECT_EQ(readLayout(files, layout()).objects.size(), 1u);
}

TEST_F(ReportEditDesigner, ALayoutHeldByAnotherUserIsNotCompactedButStaysSaved) {
    xbase::PosixFileSystem files;
    writeLayout(files, layout(), emptyReport());
    ctx_->session().settings().retry = std::chrono::milliseconds(0);
    xbase::Session other;
    windows_.hooks.shown = [&](LayoutDesigner& d) {
        addLabel(d);
        ASSERT_TRUE(d.save());
        other.use(layout());  // another user opens the saved layout meanwhile
        d.close();
    };
    ReportEdit(*ctx_, app_, "liste", "Berichts-Designer: liste");
    other.closeAll();
    ASSERT_EQ(reported_.size(), 1u);  // the engine's message of the failed exclusive open
    EXPECT_FALSE(reported_[0].empty());
    const Layout saved = readLayout(files, layout());
    ASSERT_EQ(saved.objects.size(), 1u);
    EXPECT_EQ(saved.objects[0].text, "Neu");
}

TEST_F(ReportEditDesigner, AMissingLayoutIsMadeNewAndAnUnreadableOneIsRefused) {
    // LAB-EDIT style: a label layout that does not exist yet, saved from the designer.
    DesignerWindow w{inst_.path("LABELS/regal.lbx"),
                     portiva::LayoutKind::Label,
                     "Etiketten-Designer: regal",
                     {765, 412},
                     true};
    windows_.hooks.shown = [](LayoutDesigner& d) {
        EXPECT_EQ(d.size(), QSize(765, 412));
        EXPECT_TRUE(d.isNew());
        d.close();
    };
    EXPECT_TRUE(windows_.openDesigner(w));
    EXPECT_FALSE(std::filesystem::exists(w.path));  // nothing to save
    // A file that is no layout: the designer says so and is not opened.
    inst_.writeFile("LABELS/kaputt.lbx", "kein Layout");
    w.path = inst_.path("LABELS/kaputt.lbx");
    windows_.hooks.shown = [](LayoutDesigner&) { ADD_FAILURE() << "opened"; };
    EXPECT_FALSE(windows_.openDesigner(w));
    ASSERT_EQ(told_.size(), 1);
    EXPECT_TRUE(told_[0].startsWith("Achtung!\nDas Layout ")) << told_[0].toStdString();
    EXPECT_TRUE(told_[0].contains("kann nicht gelesen werden"));
}

TEST_F(ReportEditDesigner, TheRunnersReportWindowsOpenItAndItsPreviewRunsTheUnsavedLayout) {
    xbase::PosixFileSystem files;
    writeLayout(files, layout(), emptyReport());
    QMainWindow main;
    main.resize(1024, 768);
    main.show();
    auto qtWindows = std::make_unique<QtReportWindows>(&main, ctx_->session(), *ui_);
    DesignerHooks hooks = windows_.hooks;
    QString pageLine;
    QString previewTitle;
    hooks.shown = [&](LayoutDesigner& d) {
        // The runner disables its main window meanwhile; the designer stays usable.
        EXPECT_TRUE(d.isEnabled());
        addLabel(d);  // not saved: the preview shows it all the same
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<ReportPreview*>(w); p && p->isVisible()) {
                    pageLine = p->pageLine();
                    previewTitle = p->windowTitle();
                    EXPECT_FALSE(p->hasPrintButton());
                    p->close();
                }
        });
        d.action("ActPreview")->trigger();
        answer_ = 0;
        d.close();
    };
    registerDesigner(*qtWindows, ctx_->session(), hooks);
    app_.setReportWindows(qtWindows.get());
    const auto before = stamp();
    ReportEdit(*ctx_, app_, "liste", "Berichts-Designer: liste");
    EXPECT_EQ(pageLine, QStringLiteral("Seite 1 von 1"));
    EXPECT_EQ(previewTitle, QStringLiteral("Berichts-Vorschau"));
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(stamp(), before);
    EXPECT_EQ(ctx_->session().current().recno(), 1u);

    // Without a display and without anyone driving it, the designer is not opened: the runner
    // is never held up, the layout stays as it is, and the output says why.
    registerDesigner(*qtWindows, ctx_->session(), {}, ui_);
    ReportEdit(*ctx_, app_, "liste", "Berichts-Designer: liste");
    EXPECT_EQ(stamp(), before);
    const auto lines = ui_->texts("line");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Berichts-Designer: liste: ohne Bildschirm nicht angezeigt.");
}

}  // namespace
}  // namespace portiva::report::designer
