// The designer window on real layout files: inserting, moving and resizing objects, band
// heights and groups, each undone and redone; saving and reading back; new layouts from a
// missing file; read-only files and failed saves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAction>
#include <QGraphicsView>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "runner/report/designer/design_scene.h"
#include "runner/report/designer/design_units.h"
#include "runner/report/designer/layout_designer.h"
#include "runner/report/layout_reader.h"
#include "runner/report/layout_writer.h"
#include "tests/support/test_installation.h"
#include "xbase/file/file.h"

namespace portiva::report::designer {
namespace {

namespace fs = std::filesystem;

class Designer : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir_.path(name); }

    // A designer on `file` whose questions are answered by the test.
    std::unique_ptr<LayoutDesigner> open(const std::string& file, QString title = "Test") {
        DesignerSetup setup;
        setup.path = path(file);
        setup.title = title;
        setup.sources.fields = {"IDENTNR", "PREIS"};
        setup.prompts.inform = [this](QWidget*, const QString& text) { messages_ << text; };
        setup.prompts.askSave = [this](QWidget*, const QString& text) {
            messages_ << text;
            return saveAnswer_;
        };
        setup.prompts.askText = [](QWidget*, const QString&) { return QString("Artikel"); };
        setup.prompts.askExpression = [](QWidget*, const ExpressionSources&, const QString&, bool) {
            return QString("artikel.preis * 2");
        };
        setup.prompts.askPicture = [](QWidget*) { return QString("logo.png"); };
        auto d = std::make_unique<LayoutDesigner>(files_, std::move(setup));
        if (!d->load()) return nullptr;
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    static QPoint at(LayoutDesigner& d, QPointF scene) { return d.view().mapFromScene(scene); }
    static void trigger(LayoutDesigner& d, const char* action) {
        d.action(QString::fromLatin1(action))->trigger();
    }
    static void drag(LayoutDesigner& d, QPoint from, QPoint to) {
        QWidget* vp = d.view().viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(vp, from + (to - from) * i / 4);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    }
    // Where the surface shows the point `mm` millimetres into band `band`.
    static QPoint inBand(LayoutDesigner& d, int band, QPointF mm) {
        const double y = d.scene().geometry().top(band) + mmToFru(mm.y());
        return at(d, QPointF(fruToPixels(mmToFru(mm.x())), fruToPixels(y)));
    }
    int pythonCompare(const std::string& a, const std::string& b) const {
        const std::string cmd = "/usr/bin/python3 " + std::string(ENGINE_TESTDATA) +
                                "/layout_tables.py compare " + a + " " + b + " >/dev/null";
        return std::system(cmd.c_str());
    }
    void copyFixture(const std::string& name) const {
        fs::copy_file(std::string(FIXTURE_LAYOUTS) + "/" + name, path(name));
    }

    samples::TestInstallation dir_;
    xbase::PosixFileSystem files_;
    QStringList messages_;
    int saveAnswer_ = 0;
};

TEST_F(Designer, InsertsEachKindOfObjectWhereClickedAndUndoesIt) {
    auto d = open("liste.frx");
    ASSERT_TRUE(d);
    struct Case {
        const char* action;
        ObjectKind kind;
        std::string text, expression, picture;
    };
    const Case cases[] = {
        {"ActInsertLabel", ObjectKind::Label, "Artikel", "", ""},
        {"ActInsertField", ObjectKind::Field, "", "artikel.preis * 2", ""},
        {"ActInsertLine", ObjectKind::Line, "", "", ""},
        {"ActInsertBox", ObjectKind::Box, "", "", ""},
        {"ActInsertPicture", ObjectKind::Picture, "", "", "logo.png"},
    };
    std::size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        trigger(*d, c.action);
        // Into the detail band (index 1), 20 mm from the left, 2 mm down; the grid is 1 mm.
        QTest::mouseClick(d->view().viewport(), Qt::LeftButton, {}, inBand(*d, 1, {20, 2}));
        const Layout& l = d->document().layout();
        ASSERT_EQ(l.objects.size(), ++count);
        const LayoutObject& o = l.objects.back();
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(o.expression, c.expression);
        EXPECT_EQ(o.picture, c.picture);
        const report::Placement p = placeTop(l, o.top);
        EXPECT_EQ(p.band, 1u);
        EXPECT_NEAR(p.offset, mmToFru(2), 1);
        EXPECT_NEAR(o.left, mmToFru(20), 1);
        EXPECT_GT(o.width, 0);
        EXPECT_EQ(d->scene().selectedIds(), std::vector<int>{int(count)});
        // Undone the object is gone, redone it is back as it was.
        d->document().undoStack()->undo();
        EXPECT_EQ(d->document().layout().objects.size(), count - 1);
        d->document().undoStack()->redo();
        ASSERT_EQ(d->document().layout().objects.size(), count);
        EXPECT_EQ(d->document().layout().objects.back().top, o.top);
    }
}

}  // namespace
}  // namespace portiva::report::designer
