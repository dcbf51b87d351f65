// The designer window on real layout files: inserting, moving and resizing objects, band
// heights and groups, each undone and redone; saving and reading back; new layouts from a
// missing file; read-only files and failed saves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAction>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <tuple>

#include "runner/report/designer/design_scene.h"
#include "runner/report/designer/design_units.h"
#include "runner/report/designer/layout_designer.h"
#include "runner/report/designer/mm_ruler.h"
#include "runner/report/layout_reader.h"
#include "runner/report/layout_writer.h"
#include "runner/report/page_sink.h"
#include "runner/report/report_run.h"
#include "runner/report/report_test_support.h"
#include "tests/support/test_installation.h"
#include "xbase/file/file.h"
#include "xbase/session/session.h"
#include "xbase/table/field_list.h"

namespace portiva::report::designer {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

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
        setup.prompts.askPicture = [this](QWidget*) { return picture_; };
        auto d = std::make_unique<LayoutDesigner>(files_, std::move(setup));
        if (!d->load()) return nullptr;
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    // A designer on liste.frx holding `sampleReport()`.
    std::unique_ptr<LayoutDesigner> openSample();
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
        fs::permissions(path(name), fs::perms::owner_write, fs::perm_options::add);
    }

    samples::TestInstallation dir_;
    xbase::PosixFileSystem files_;
    QStringList messages_;
    int saveAnswer_ = 0;
    std::optional<QString> picture_ = QString("logo.png");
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

TEST_F(Designer, ACancelledInsertAddsNothingAndTheToolBarKeepsItsShortNames) {
    picture_ = std::nullopt;
    auto d = open("liste.frx");
    ASSERT_TRUE(d);
    auto* status = d->findChild<QLabel*>("DesignStatus");
    ASSERT_NE(status, nullptr);
    trigger(*d, "ActInsertPicture");
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Klicken Sie")));
    QTest::mouseClick(d->view().viewport(), Qt::LeftButton, {}, inBand(*d, 1, {20, 2}));
    EXPECT_TRUE(d->document().layout().objects.empty());
    EXPECT_EQ(d->document().undoStack()->count(), 0);
    EXPECT_EQ(status->text(), QString());
    // A step: the menu names it, the tool bar's button stays short and undoes it.
    trigger(*d, "ActInsertLine");
    QTest::mouseClick(d->view().viewport(), Qt::LeftButton, {}, inBand(*d, 1, {20, 2}));
    EXPECT_EQ(status->text(), QStringLiteral("geändert"));
    EXPECT_EQ(d->action("ActUndo")->text(), QStringLiteral("Rückgängig Einfügen"));
    QAction* tool = d->action("ActUndoTool");
    EXPECT_EQ(tool->text(), QStringLiteral("Rückgängig"));
    ASSERT_TRUE(tool->isEnabled());
    tool->trigger();
    EXPECT_TRUE(d->document().layout().objects.empty());
    EXPECT_FALSE(tool->isEnabled());
    EXPECT_TRUE(d->action("ActRedoTool")->isEnabled());
}

// An object of `kind` in band `band`, its rectangle in whole millimetres within the band.
LayoutObject placed(const Layout& l, DesignKind kind, std::size_t band, QRectF mm) {
    LayoutObject o = newObject(l, kind);
    o.left = std::round(mmToFru(mm.x()));
    o.top = l.placeOn(band, std::round(mmToFru(mm.y())));
    o.width = std::round(mmToFru(mm.width()));
    o.height = std::round(mmToFru(mm.height()));
    return o;
}

// A report with a page header label, a detail field and a page footer line, written by the
// engine's writer: objects placed as the designer places them.
Layout sampleReport() {
    Layout l = emptyReport();
    LayoutObject label = placed(l, DesignKind::Label, 0, {10, 3, 40, 5});
    label.text = "Artikelliste";
    LayoutObject field = placed(l, DesignKind::Field, 1, {10, 1, 30, 4});
    field.expression = "artikel.name";
    l.objects = {label, field, placed(l, DesignKind::Line, 2, {0, 2, 100, 0})};
    return l;
}

std::unique_ptr<LayoutDesigner> Designer::openSample() {
    writeLayout(files_, path("liste.frx"), sampleReport());
    return open("liste.frx");
}

struct Geometry {
    double top, left, width, height;
    bool operator==(const Geometry&) const = default;
};
Geometry geometryOf(const LayoutObject& o) {
    return {o.top, o.left, o.width, o.height};
}

TEST_F(Designer, MovesAndResizesByMouseAndKeysEachUndoneAndRedone) {
    auto d = openSample();
    ASSERT_TRUE(d);
    const Layout& l = d->document().layout();
    const Geometry start = geometryOf(l.objects[1]);
    const QRectF field = d->scene().objectSceneRect(2);
    // Drag the field 5 mm right and 2 mm down (the grid takes it to whole millimetres).
    const QPoint c = at(*d, field.center());
    drag(*d, c,
         c + QPoint(int(std::lround(fruToPixels(mmToFru(5)))),
                    int(std::lround(fruToPixels(mmToFru(2))))));
    const Geometry moved = geometryOf(l.objects[1]);
    EXPECT_NEAR(moved.left, start.left + mmToFru(5), 1);
    EXPECT_NEAR(moved.top, start.top + mmToFru(2), 1);
    EXPECT_EQ(placeTop(l, moved.top).band, 1u);
    // The handle at the lower right: 10 mm wider.
    const QRectF r = d->scene().objectSceneRect(2);
    const QPoint h = at(*d, r.bottomRight() - QPointF(1, 1));
    drag(*d, h, h + QPoint(int(std::lround(fruToPixels(mmToFru(10)))), 0));
    const Geometry wider = geometryOf(l.objects[1]);
    EXPECT_NEAR(wider.width, start.width + mmToFru(10), 1);
    EXPECT_EQ(wider.top, moved.top);
    // Keys: right moves a millimetre, shift+down adds a millimetre of height.
    d->view().setFocus();
    QTest::keyClick(d->view().viewport(), Qt::Key_Right);
    QTest::keyClick(d->view().viewport(), Qt::Key_Down, Qt::ShiftModifier);
    const Geometry keyed = geometryOf(l.objects[1]);
    EXPECT_NEAR(keyed.left, wider.left + mmToFru(1), 1);
    EXPECT_NEAR(keyed.height, wider.height + mmToFru(1), 1);
    // Back step by step to the start, and forward again.
    const std::vector<Geometry> steps = {
        keyed, {wider.top, keyed.left, wider.width, wider.height}, wider, moved, start};
    QUndoStack* undo = d->document().undoStack();
    ASSERT_EQ(undo->count(), 4);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        undo->undo();
        EXPECT_EQ(geometryOf(l.objects[1]), steps[i]) << i;
    }
    for (std::size_t i = steps.size() - 1; i-- > 0;) {
        undo->redo();
        EXPECT_EQ(geometryOf(l.objects[1]), steps[i]) << i;
    }
    // The other objects never moved.
    EXPECT_EQ(geometryOf(l.objects[0]), geometryOf(sampleReport().objects[0]));
}

TEST_F(Designer, ARunOfArrowKeysOnOneSelectionIsOneStep) {
    auto d = openSample();
    ASSERT_TRUE(d);
    const Layout& l = d->document().layout();
    const Layout start = l;
    QUndoStack* undo = d->document().undoStack();
    QWidget* vp = d->view().viewport();
    d->view().setFocus();
    // The line stands at the left edge: a press to the left moves nothing and is no step.
    d->scene().selectIds({3});
    QTest::keyClick(vp, Qt::Key_Left);
    EXPECT_EQ(undo->count(), 0);
    EXPECT_FALSE(d->document().modified());
    d->scene().selectIds({2});
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(vp, Qt::Key_Right);
    QTest::keyClick(vp, Qt::Key_Down);
    EXPECT_EQ(undo->count(), 1);
    EXPECT_NEAR(l.objects[1].left, start.objects[1].left + mmToFru(3), 1);
    // Growing by keys is a run of its own, and so is a run on another selection.
    QTest::keyClick(vp, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(vp, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(undo->count(), 2);
    d->scene().selectIds({1, 2});
    QTest::keyClick(vp, Qt::Key_Right);
    QTest::keyClick(vp, Qt::Key_Right);
    EXPECT_EQ(undo->count(), 3);
    // A mouse move between two presses parts them.
    const QPoint c = at(*d, d->scene().objectSceneRect(1).center());
    drag(*d, c, c + QPoint(0, int(std::lround(fruToPixels(mmToFru(1))))));
    QTest::keyClick(vp, Qt::Key_Right);
    EXPECT_EQ(undo->count(), 5);
    // Saving ends a run: the next press is undone alone, back to the saved layout.
    ASSERT_TRUE(d->save());
    QTest::keyClick(vp, Qt::Key_Left);
    EXPECT_EQ(undo->count(), 6);
    undo->undo();
    EXPECT_FALSE(d->document().modified());
    while (undo->canUndo())
        undo->undo();
    for (std::size_t k = 0; k < start.objects.size(); ++k)
        EXPECT_EQ(geometryOf(l.objects[k]), geometryOf(start.objects[k])) << k;
}

TEST_F(Designer, ZoomedTheRulersFollowAndTheMouseStillHitsTheGrid) {
    auto d = openSample();
    ASSERT_TRUE(d);
    auto* top = d->findChild<MmRuler*>("TopRuler");
    ASSERT_NE(top, nullptr);
    const auto marks = top->marks();
    trigger(*d, "ActZoomIn");
    trigger(*d, "ActZoomIn");
    const auto zoomed = top->marks();
    ASSERT_GE(zoomed.size(), 11u);
    EXPECT_NEAR(zoomed[10].pixel - zoomed[0].pixel, (marks[10].pixel - marks[0].pixel) * 1.5625,
                1e-6);
    // A drag of 5 mm on the zoomed surface is still 5 mm in the layout.
    const Layout& l = d->document().layout();
    const double left = l.objects[1].left;
    const QPoint c = at(*d, d->scene().objectSceneRect(2).center());
    drag(*d, c, c + QPoint(int(std::lround(fruToPixels(mmToFru(5)) * 1.5625)), 0));
    EXPECT_NEAR(l.objects[1].left, left + mmToFru(5), 1);
    trigger(*d, "ActZoom100");
    EXPECT_EQ(top->marks(), marks);
}

TEST_F(Designer, BandHeightDragKeepsTheObjectsBelowInTheirBands) {
    auto d = openSample();
    ASSERT_TRUE(d);
    const Layout& l = d->document().layout();
    const double header = l.bands[0].height;
    const QPoint bar = at(*d, d->scene().bandBarSceneRect(0).center());
    drag(*d, bar, bar + QPoint(0, int(std::lround(fruToPixels(mmToFru(12))))));
    EXPECT_NEAR(l.bands[0].height, header + mmToFru(12), mmToFru(1));
    for (std::size_t k = 0; k < 3; ++k) {
        const report::Placement p = placeTop(l, l.objects[k].top);
        const report::Placement was = placeTop(sampleReport(), sampleReport().objects[k].top);
        EXPECT_EQ(p.band, was.band) << k;
        EXPECT_NEAR(p.offset, was.offset, 1e-6) << k;
    }
    d->document().undoStack()->undo();
    EXPECT_EQ(l.bands[0].height, header);
    EXPECT_EQ(l.objects[2].top, sampleReport().objects[2].top);
    d->document().undoStack()->redo();
    EXPECT_NEAR(l.bands[0].height, header + mmToFru(12), mmToFru(1));
}

TEST_F(Designer, GroupsAddedReorderedAndRemovedWithTheirBands) {
    auto d = openSample();
    ASSERT_TRUE(d);
    LayoutDocument& doc = d->document();
    const Layout& l = doc.layout();
    auto types = [&] {
        std::vector<BandType> t;
        for (const Band& b : l.bands)
            t.push_back(b.type);
        return t;
    };
    using B = BandType;
    doc.setGroups({{-1, "artikel.filiale", true}, {-1, "artikel.wg"}});
    ASSERT_EQ(types(), (std::vector<B>{B::PageHeader, B::GroupHeader, B::GroupHeader, B::Detail,
                                       B::GroupFooter, B::GroupFooter, B::PageFooter}));
    EXPECT_EQ(l.groupHeader(1)->expression, "artikel.filiale");
    EXPECT_TRUE(l.groupHeader(1)->newPage);
    EXPECT_TRUE(l.groupFooter(1)->newPage);  // header and footer record alike
    EXPECT_EQ(l.groupHeader(2)->expression, "artikel.wg");
    // The detail field is still in the detail band, at its offset.
    EXPECT_EQ(placeTop(l, l.objects[1].top).band, 3u);
    EXPECT_NEAR(placeTop(l, l.objects[1].top).offset, mmToFru(1), 1);
    EXPECT_EQ(doc.bandName(4), QStringLiteral("Gruppenfuß 2: artikel.wg"));

    // A total in the inner group's footer and a field reset by the inner group.
    Layout withTotal = l;
    LayoutObject total = newObject(l, DesignKind::Field);
    total.expression = "artikel.preis";
    total.calculation = Calculation::Sum;
    total.resetAt = reset::resetGroup(2);
    total.top = l.placeOn(4, 100);
    doc.change("Summe", [&](Layout& x) { x.objects.push_back(total); });
    // Swap the groups: bands, expressions, objects and reset codes follow.
    auto g = doc.groups();
    std::swap(g[0], g[1]);
    doc.setGroups(g);
    EXPECT_EQ(l.groupHeader(1)->expression, "artikel.wg");
    EXPECT_EQ(l.groupHeader(2)->expression, "artikel.filiale");
    EXPECT_EQ(l.objects[3].resetAt, reset::resetGroup(1));
    // Group 1's footer is now the outer one (index 5).
    EXPECT_EQ(placeTop(l, l.objects[3].top).band, 5u);

    // Removing the wg group takes its bands and the total with them.
    doc.setGroups({doc.groups()[1]});
    EXPECT_EQ(l.groupCount(), 1);
    EXPECT_EQ(l.groupHeader(1)->expression, "artikel.filiale");
    EXPECT_EQ(l.objects.size(), 3u);
    EXPECT_EQ(placeTop(l, l.objects[1].top).band, 2u);
    // Every step comes back.
    QUndoStack* undo = doc.undoStack();
    undo->undo();
    EXPECT_EQ(l.groupCount(), 2);
    EXPECT_EQ(l.objects.size(), 4u);
    undo->undo();
    undo->undo();
    undo->undo();
    EXPECT_EQ(l.groupCount(), 0);
    EXPECT_EQ(types(), (std::vector<B>{B::PageHeader, B::Detail, B::PageFooter}));
    EXPECT_EQ(l.objects[1].top, sampleReport().objects[1].top);
    undo->redo();
    EXPECT_EQ(l.groupCount(), 2);
}

TEST_F(Designer, SavedLayoutReadsBackIdenticalUnknownRecordsAndColumnsIncluded) {
    if (!fs::is_directory(FIXTURE_LAYOUTS)) GTEST_SKIP() << "no fixture layouts";
    for (const char* name : {"summary.frx", "stylelbl.lbx"}) {
        SCOPED_TRACE(name);
        const std::string table = name;
        const std::string memo = table.substr(0, table.size() - 1) + "t";
        copyFixture(table);
        copyFixture(memo);
        fs::copy_file(path(table), path("orig_" + table));
        fs::copy_file(path(memo), path("orig_" + memo));
        auto d = open(table);
        ASSERT_TRUE(d);
        // A change undone leaves nothing to save; saved anyway, every record and field is as
        // the platform's designer wrote it (read by an independent reader).
        if (!d->document().layout().objects.empty()) {
            d->scene().selectIds({1});
            d->view().setFocus();
            QTest::keyClick(d->view().viewport(), Qt::Key_Right);
            EXPECT_TRUE(d->document().modified());
            d->document().undoStack()->undo();
        }
        EXPECT_FALSE(d->document().modified());
        ASSERT_TRUE(d->save());
        EXPECT_EQ(pythonCompare(path("orig_" + table), path(table)), 0);
        // Changed and saved: read back, the model is the document's, kept records included.
        d->scene().selectIds({1});
        QTest::keyClick(d->view().viewport(), Qt::Key_Down);
        ASSERT_TRUE(d->save());
        const Layout again = readLayout(files_, path(table));
        const Layout& mine = d->document().layout();
        ASSERT_EQ(again.objects.size(), mine.objects.size());
        EXPECT_NEAR(again.objects[0].top, mine.objects[0].top, 0.001);
        ASSERT_EQ(again.kept.size(), mine.kept.size());
        for (std::size_t k = 0; k < mine.kept.size(); ++k) {
            EXPECT_EQ(again.kept[k].after, mine.kept[k].after) << k;
            EXPECT_EQ(again.kept[k].stored.memos, mine.kept[k].stored.memos) << k;
        }
        EXPECT_EQ(again.columns.size(), mine.columns.size());
        EXPECT_NE(pythonCompare(path("orig_" + table), path(table)), 0);
        // Through the independent reader, every field of every record: only the moved
        // object's record differs.
        const std::string show =
            "/usr/bin/python3 " + std::string(DESIGNER_TESTDATA) + "/make_layout.py show ";
        const auto was = lines(testing::commandOutput(show + path("orig_" + table)));
        const auto now = lines(testing::commandOutput(show + path(table)));
        ASSERT_EQ(was.size(), now.size());
        ASSERT_GT(was.size(), 2u);
        std::size_t differing = 0;
        for (std::size_t r = 0; r < was.size(); ++r)
            differing += was[r] != now[r];
        EXPECT_EQ(differing, 1u);
        // Undone and saved again: the original, every field.
        d->document().undoStack()->undo();
        ASSERT_TRUE(d->save());
        EXPECT_EQ(pythonCompare(path("orig_" + table), path(table)), 0);
    }
}

TEST_F(Designer, AMissingFileStartsANewLayoutOfThatName) {
    struct Case {
        const char* file;
        LayoutKind kind;
        QSize size;
        std::vector<BandType> bands;
        int columns;
    };
    using B = BandType;
    const Case cases[] = {
        {"neu.frx",
         LayoutKind::Report,
         QSize(1000, 700),
         {B::PageHeader, B::Detail, B::PageFooter},
         1},
        {"etikett.lbx",
         LayoutKind::Label,
         QSize(765, 412),
         {B::PageHeader, B::ColumnHeader, B::Detail, B::ColumnFooter, B::PageFooter},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto d = open(c.file, QStringLiteral("Etiketten-Designer: ") + c.file);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->isNew());
        EXPECT_FALSE(fs::exists(path(c.file)));  // written only when saved
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Etiketten-Designer: ") + c.file);
        EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(d->size(), c.size);
        const Layout& l = d->document().layout();
        EXPECT_EQ(l.kind, c.kind);
        std::vector<BandType> types;
        for (const Band& b : l.bands)
            types.push_back(b.type);
        EXPECT_EQ(types, c.bands);
        EXPECT_EQ(l.page.columns, c.columns);
        if (c.kind == LayoutKind::Label) {
            // 3 × 8 on A4: a label is 70 mm wide and an eighth of 297 mm high.
            EXPECT_NEAR(l.page.columnWidth, mmToFru(70), 1);
            EXPECT_NEAR(l.band(B::Detail)->height, mmToFru(297.0 / 8), 1);
            EXPECT_TRUE(l.page.acrossFirst);
        }
        // Closing without a change writes nothing.
        d->close();
        EXPECT_FALSE(fs::exists(path(c.file)));
        // With a label added and saved the file exists and reads back.
        d = open(c.file);
        trigger(*d, "ActInsertLabel");
        QTest::mouseClick(d->view().viewport(), Qt::LeftButton, {},
                          inBand(*d, c.kind == LayoutKind::Label ? 2 : 1, {5, 1}));
        saveAnswer_ = 1;
        d->close();
        EXPECT_TRUE(d->saved());
        const Layout back = readLayout(files_, path(c.file));
        EXPECT_EQ(back.kind, c.kind);
        ASSERT_EQ(back.objects.size(), 1u);
        EXPECT_EQ(back.objects[0].text, "Artikel");
    }
}

TEST_F(Designer, AReadOnlyFileOpensForViewingAndSavingIsRefusedWithTheReason) {
    xbase::PosixFileSystem files;
    writeLayout(files, path("liste.frx"), sampleReport());
    ::chmod(path("liste.frx").c_str(), 0444);
    const auto before = fs::last_write_time(path("liste.frx"));
    auto d = open("liste.frx");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->readOnly());
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith("Achtung!\nDas Layout ")) << messages_[0].toStdString();
    EXPECT_TRUE(messages_[0].contains("schreibgeschützt"));
    EXPECT_TRUE(messages_[0].contains("nur zum Ansehen"));
    EXPECT_FALSE(d->action("ActSave")->isEnabled());
    EXPECT_FALSE(d->action("ActInsertLabel")->isEnabled());
    // The surface moves nothing.
    const QPoint c = at(*d, d->scene().objectSceneRect(2).center());
    drag(*d, c, c + QPoint(30, 10));
    EXPECT_FALSE(d->document().modified());
    EXPECT_FALSE(d->save());
    EXPECT_TRUE(messages_.last().contains("kann nicht gespeichert werden"));
    EXPECT_TRUE(messages_.last().contains("schreibgeschützt"));
    EXPECT_EQ(fs::last_write_time(path("liste.frx")), before);
    ::chmod(path("liste.frx").c_str(), 0644);
    // A new layout in a folder that does not exist: opened, but saving says why not.
    auto lost = open("fehlt/neu.frx");
    ASSERT_TRUE(lost);
    EXPECT_TRUE(lost->isNew());
    EXPECT_FALSE(lost->save());
    EXPECT_TRUE(messages_.last().contains("fehlt")) << messages_.last().toStdString();
    EXPECT_FALSE(fs::exists(path("fehlt")));
}

TEST_F(Designer, CopyPasteAlignAndPropertiesAreStepsOfTheirOwn) {
    auto d = openSample();
    ASSERT_TRUE(d);
    LayoutDocument& doc = d->document();
    const Layout& l = doc.layout();
    QUndoStack* undo = doc.undoStack();
    // Copy the label and the field, paste them: two new objects 2 mm further, selected.
    d->scene().selectIds({1, 2});
    trigger(*d, "ActCopy");
    trigger(*d, "ActPaste");
    ASSERT_EQ(l.objects.size(), 5u);
    EXPECT_EQ(d->scene().selectedIds(), (std::vector<int>{4, 5}));
    EXPECT_EQ(l.objects[3].text, "Artikelliste");
    EXPECT_NEAR(l.objects[3].left, l.objects[0].left + mmToFru(2), 1);
    EXPECT_NEAR(l.objects[4].top, l.objects[1].top + mmToFru(2), 1);
    EXPECT_TRUE(l.objects[4].stored.empty());
    // Align the pasted field to the right edge of the pasted label, then make it the same size.
    trigger(*d, "ActAlignRight");
    EXPECT_EQ(l.objects[4].left + l.objects[4].width, l.objects[3].left + l.objects[3].width);
    trigger(*d, "ActSameSize");
    EXPECT_EQ(l.objects[4].width, l.objects[3].width);
    EXPECT_EQ(l.objects[4].height, l.objects[3].height);
    // Properties: font, pen, fill, alignment, format clause, print when, stretch at once.
    LayoutObject field = l.objects[1];
    field.font = {"Times New Roman", 12, fontstyle::kBold, 0};
    field.align = Align::Right;
    field.picture = "@$ 9999.99";
    field.printWhen.expression = "preis > 0";
    field.printWhen.removeLineIfBlank = true;
    field.stretch = true;
    doc.replaceObject(2, field);
    LayoutObject line = l.objects[2];
    line.pen = {4, 2, {255, 0, 0}};
    doc.replaceObject(3, line);
    // The surface draws the line in its colour.
    d->scene().selectIds({});
    const QPointF mid = d->scene().objectSceneRect(3).center();
    const QImage shown = d->view().viewport()->grab().toImage();
    const QPoint p = at(*d, mid);
    std::set<QRgb> near;
    for (int dy = -2; dy <= 2; ++dy)
        near.insert(shown.pixel(p + QPoint(0, dy)));
    EXPECT_TRUE(near.contains(QColor(Qt::red).rgb()));
    EXPECT_FALSE(near.contains(QColor(Qt::black).rgb()));
    EXPECT_EQ(l.objects[1].font.face, "Times New Roman");
    EXPECT_EQ(l.objects[2].pen.size, 4);
    ASSERT_EQ(undo->count(), 5);
    // Each undone in turn.
    undo->undo();
    EXPECT_EQ(l.objects[2].pen.size, sampleReport().objects[2].pen.size);
    undo->undo();
    EXPECT_EQ(l.objects[1].font, sampleReport().objects[1].font);
    EXPECT_EQ(l.objects[1].picture, "");
    EXPECT_FALSE(l.objects[1].stretch);
    undo->undo();
    EXPECT_NE(l.objects[4].width, l.objects[3].width);
    undo->undo();
    EXPECT_EQ(l.objects[4].left, l.objects[3].left);
    undo->undo();
    EXPECT_EQ(l.objects.size(), 3u);
    while (undo->canRedo())
        undo->redo();
    EXPECT_EQ(l.objects.size(), 5u);
    EXPECT_EQ(l.objects[1].printWhen.expression, "preis > 0");
    EXPECT_EQ(l.objects[2].pen.pattern, 2);
    // Delete takes the selected field; the objects after it move up and none stays selected.
    d->scene().selectIds({2});
    d->view().setFocus();
    QTest::keyClick(d->view().viewport(), Qt::Key_Delete);
    ASSERT_EQ(l.objects.size(), 4u);
    EXPECT_EQ(l.objects[1].kind, ObjectKind::Line);
    EXPECT_TRUE(d->scene().selectedIds().empty());
    undo->undo();
    EXPECT_EQ(l.objects[1].expression, "artikel.name");
}

TEST_F(Designer, ALayoutOfAnIndependentWriterIsChangedAndTheRestKept) {
    const std::string script = std::string(DESIGNER_TESTDATA) + "/make_layout.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + path("liste.frx")).c_str()), 0);
    const std::string show = "/usr/bin/python3 " + script + " show " + path("liste.frx") +
                             " objtype objcode vpos hpos height width expr fontface xnotiz user";
    const auto before = lines(testing::commandOutput(show));
    ASSERT_EQ(before.size(), 10u);
    auto d = open("liste.frx");
    ASSERT_TRUE(d);
    // The record of a type no one knows stands as a locked placeholder in the detail band.
    const DesignContent c = d->scene().content();
    const auto unknown = std::find_if(c.objects.begin(), c.objects.end(),
                                      [](const DesignObject& o) { return o.id < 0; });
    ASSERT_NE(unknown, c.objects.end());
    EXPECT_TRUE(unknown->locked);
    EXPECT_EQ(unknown->band, 1);
    EXPECT_EQ(unknown->text, QStringLiteral("unbekanntes Objekt (Typ 30)"));
    EXPECT_NEAR(unknown->rect.left(), 70000, 1e-6);
    const QPoint u = at(*d, d->scene().objectSceneRect(unknown->id).center());
    drag(*d, u, u + QPoint(40, 0));
    EXPECT_FALSE(d->document().modified());
    // The price field 10 mm to the right, a label added in the page header.
    const Layout& l = d->document().layout();
    ASSERT_EQ(l.objects[3].expression, "preis");
    d->scene().selectIds({4});
    d->view().setFocus();
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(d->view().viewport(), Qt::Key_Right);
    trigger(*d, "ActInsertLabel");
    QTest::mouseClick(d->view().viewport(), Qt::LeftButton, {}, inBand(*d, 0, {120, 2}));
    ASSERT_EQ(l.objects.size(), 6u);
    ASSERT_TRUE(d->save());

    const auto after = lines(testing::commandOutput(show));
    ASSERT_EQ(after.size(), 11u);
    // Every record as the other writer made it, but the price field's left edge.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i == 7) continue;
        EXPECT_NE(std::find(after.begin(), after.end(), before[i]), after.end()) << before[i];
    }
    const auto price = std::find_if(after.begin(), after.end(), [](const std::string& s) {
        return s.find("'preis'") != std::string::npos;
    });
    ASSERT_NE(price, after.end());
    EXPECT_NE(price->find("|53937.008|"), std::string::npos) << *price;
    const auto added = std::find_if(after.begin(), after.end(), [](const std::string& s) {
        return s.find("'\"Artikel\"'") != std::string::npos;
    });
    ASSERT_NE(added, after.end());
    EXPECT_EQ(added->substr(0, 4), "5|0|");
}

TEST_F(Designer, AnUnknownRecordMovesWithItsBandAndBackOnUndo) {
    const std::string script = std::string(DESIGNER_TESTDATA) + "/make_layout.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + path("liste.frx")).c_str()), 0);
    auto d = open("liste.frx");
    ASSERT_TRUE(d);
    const Layout& l = d->document().layout();
    const std::vector<KeptRecord> stored = l.kept;
    auto placeholder = [&d] {
        const DesignContent c = d->scene().content();
        const auto u = std::find_if(c.objects.begin(), c.objects.end(),
                                    [](const DesignObject& o) { return o.id < 0; });
        return u == c.objects.end() ? DesignObject{} : *u;
    };
    const DesignObject was = placeholder();
    ASSERT_EQ(was.band, 1);
    // The page header 15 mm higher, a group around the detail band: the record stays at its
    // offset in the detail band, now the third.
    d->document().setBandHeight(0, l.bands[0].height + mmToFru(15));
    d->document().setGroups({GroupEntry{-1, "artikel.wg"}});
    const DesignObject now = placeholder();
    EXPECT_EQ(now.band, 2);
    EXPECT_NEAR(now.rect.top(), was.rect.top(), 0.001);  // the column keeps three decimals
    EXPECT_EQ(now.rect.left(), was.rect.left());
    EXPECT_EQ(now.rect.size(), was.rect.size());
    ASSERT_TRUE(d->save());
    const auto shown = lines(testing::commandOutput("/usr/bin/python3 " + script + " show " +
                                                    path("liste.frx") + " objtype vpos hpos"));
    const auto unknown = std::find_if(shown.begin(), shown.end(),
                                      [](const std::string& s) { return s.rfind("30|", 0) == 0; });
    ASSERT_NE(unknown, shown.end());
    EXPECT_NEAR(std::stod(unknown->substr(3)), l.placeOn(2, was.rect.top()), 0.001) << *unknown;
    EXPECT_NE(unknown->find("|70000.0"), std::string::npos) << *unknown;
    // Undone, it is the record that was read, byte for byte.
    d->document().undoStack()->undo();
    d->document().undoStack()->undo();
    EXPECT_EQ(placeholder().band, 1);
    ASSERT_EQ(l.kept.size(), stored.size());
    for (std::size_t k = 0; k < stored.size(); ++k)
        EXPECT_EQ(l.kept[k].stored.bytes, stored[k].stored.bytes) << k;
}

TEST_F(Designer, TheEnginesPdfShowsTheChangeAndEverythingElseAsBefore) {
    const std::string script = std::string(DESIGNER_TESTDATA) + "/make_layout.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + path("liste.frx")).c_str()), 0);
    xbase::Session session;
    xbase::Table::create(session.fileSystem(), path("artikel.dbf"),
                         xbase::parseFieldList("identnr C(8), name C(20), preis N(8,2)"));
    xbase::WorkArea& area = session.use(path("artikel.dbf"), "artikel");
    for (const auto& [id, name, price] : std::vector<std::tuple<const char*, const char*, double>>{
             {"00000001", "Hemd", 12.5}, {"00000002", "Hose", 49.9}, {"00000003", "Jacke", 7.25}})
        area.append({{"identnr", xbase::Value::character(id)},
                     {"name", xbase::Value::character(name)},
                     {"preis", xbase::Value::numeric(price, 2)}});
    auto pdf = [&](const std::string& file) {
        session.current().goTop();
        PdfSink sink(path(file), "Artikelliste", "");
        runLayoutFile(path("liste.frx"), session, sink);
        return testing::pdfWords(path(file));
    };
    const auto before = pdf("vorher.pdf");
    ASSERT_NE(testing::findWord(before, "49.90"), nullptr);
    ASSERT_NE(testing::findWord(before, "Artikelliste"), nullptr);

    auto d = open("liste.frx");
    ASSERT_TRUE(d);
    d->scene().selectIds({4});  // the price field
    d->view().setFocus();
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(d->view().viewport(), Qt::Key_Right);
    trigger(*d, "ActInsertLabel");  // "Artikel" in the page header
    QTest::mouseClick(d->view().viewport(), Qt::LeftButton, {}, inBand(*d, 0, {120, 2}));
    ASSERT_TRUE(d->save());
    const auto after = pdf("nachher.pdf");

    const double tenMm = 10 / 25.4 * 72;
    const std::set<std::string> prices = {"12.50", "49.90", "7.25"};
    EXPECT_EQ(after.size(), before.size() + 1);
    for (const testing::Word& w : before) {
        const testing::Word* now = testing::findWord(after, w.text, w.page);
        ASSERT_NE(now, nullptr) << w.text;
        const double shift = prices.contains(w.text) ? tenMm : 0;
        EXPECT_NEAR(now->x, w.x + shift, 0.2) << w.text;
        EXPECT_NEAR(now->y, w.y, 0.2) << w.text;
    }
    const testing::Word* added = testing::findWord(after, "Artikel");
    ASSERT_NE(added, nullptr);
    EXPECT_NEAR(added->x, 120 / 25.4 * 72, 3);
    EXPECT_LT(added->y, testing::findWord(after, "Hemd")->y);  // in the page header, above
}

TEST_F(Designer, AFailedSaveLeavesTheOldLayoutWholeAndTheChangesUnsaved) {
    xbase::PosixFileSystem files;
    writeLayout(files, path("liste.frx"), sampleReport());
    fs::copy_file(path("liste.frx"), path("orig.frx"));
    fs::copy_file(path("liste.frt"), path("orig.frt"));
    auto d = open("liste.frx");
    ASSERT_TRUE(d);
    // A position the table's N(9,3) column cannot hold: the writer fails.
    d->document().change("weit", [](Layout& l) { l.objects[0].left = 5e9; });
    EXPECT_FALSE(d->save());
    EXPECT_TRUE(messages_.last().startsWith("Achtung!\nDas Layout "));
    EXPECT_TRUE(d->document().modified());
    EXPECT_EQ(pythonCompare(path("orig.frx"), path("liste.frx")), 0);
    for (const auto& e : fs::directory_iterator(dir_.path("")))
        EXPECT_TRUE(e.path().extension() == ".frx" || e.path().extension() == ".frt")
            << e.path();  // no temporary left behind
    // Refused to close without an answer: the question comes, "Abbrechen" keeps it open.
    saveAnswer_ = -1;
    EXPECT_FALSE(d->close());
    EXPECT_TRUE(d->isVisible());
}

}  // namespace
}  // namespace portiva::report::designer
