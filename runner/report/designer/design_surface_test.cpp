// The design surface: band geometry, rulers, align commands, and mouse and key work on the
// scene as a user does it (events on the view's viewport).
#include <gtest/gtest.h>

#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

#include "runner/report/designer/arrange.h"
#include "runner/report/designer/band_geometry.h"
#include "runner/report/designer/design_scene.h"
#include "runner/report/designer/design_units.h"
#include "runner/report/designer/mm_ruler.h"

namespace portiva::report::designer {
namespace {

TEST(BandGeometry, BandsFollowEachOtherWithTheirBars) {
    // Whole pixels as the layout table counts them: 1000 FRU shows as 9 px, 5000 as 48 px.
    const BandGeometry g(std::vector<double>{1000, 5000, 2000});
    EXPECT_DOUBLE_EQ(g.top(0), 0);
    EXPECT_NEAR(g.top(1), 29 * kFruPerPixel, 1e-9);
    EXPECT_NEAR(g.top(2), (29 + 68) * kFruPerPixel, 1e-9);
    EXPECT_NEAR(g.total(), (29 + 68 + 39) * kFruPerPixel, 1e-9);
    // The engine's own sample: a page header of 30834 FRU puts the detail band at 316 px.
    EXPECT_NEAR(BandGeometry(std::vector<double>{30834, 1}).top(1), 32916.667, 0.001);
    struct Case {
        double y;
        int band;
        double offset;
    };
    for (const Case& c : std::vector<Case>{
             {-500, 0, 0},  // above the first band
             {0, 0, 0},
             {999, 0, 999},
             {1500, 0, 1500},  // on the first bar: still the first band
             {g.top(1), 1, 0},
             {g.top(1) + 4000, 1, 4000},
             {g.top(2) + 10000, 2, 10000},  // below the last bar
         }) {
        EXPECT_EQ(g.locate(c.y).first, c.band) << c.y;
        EXPECT_DOUBLE_EQ(g.locate(c.y).second, c.offset) << c.y;
    }
    const Placement p = g.place(7, QRectF(100, g.top(1) + 250, 3000, 400));
    EXPECT_EQ(p, (Placement{7, 1, QRectF(100, 250, 3000, 400)}));
}

TEST(Grid, SnapsToWholeFruAndToTheStep) {
    EXPECT_EQ(snapFru(1234.4, 0), 1234);
    EXPECT_EQ(snapFru(1234.6, 0), 1235);
    EXPECT_EQ(snapFru(mmToFru(2.4), mmToFru(1)), std::round(mmToFru(2)));
    EXPECT_EQ(snapFru(260, 125), 250);
    EXPECT_NEAR(kBandBarFru, 2083.333, 0.001);
}

TEST(Ruler, MillimetreTicksNumberedPerSegment) {
    // 10 mm at 96 dpi, scale 1: ticks every millimetre, numbers at 0 and 10.
    const double tenMm = fruToPixels(mmToFru(10));
    const auto marks = rulerMarks({{0, tenMm}}, 1, 0);
    ASSERT_EQ(marks.size(), 11u);
    EXPECT_EQ(marks[0], (RulerMark{0, 10, QStringLiteral("0")}));
    EXPECT_EQ(marks[5].length, 6);
    EXPECT_EQ(marks[3].length, 3);
    EXPECT_NEAR(marks[10].pixel, tenMm, 1e-9);
    EXPECT_EQ(marks[10].label, QStringLiteral("10"));
    // A second segment (the next band) starts at zero again, shifted with the view's offset
    // and scaled with its zoom.
    const auto two = rulerMarks({{0, tenMm}, {100, tenMm}}, 2, 10);
    ASSERT_EQ(two.size(), 22u);
    EXPECT_EQ(two[11], (RulerMark{(100 - 10) * 2, 10, QStringLiteral("0")}));
    // Zoomed out to less than 3 pixels a millimetre: a tick every 5 mm.
    const auto coarse = rulerMarks({{0, tenMm * 3}}, 0.5, 0);
    ASSERT_EQ(coarse.size(), 7u);
    EXPECT_EQ(coarse[1].length, 6);
    EXPECT_EQ(coarse[2].label, QStringLiteral("10"));
}

TEST(Arrange, OthersFollowTheFirst) {
    const QRectF a(100, 200, 1000, 300), b(500, 900, 400, 100);
    struct Case {
        Arrangement how;
        QRectF expected;
    };
    for (const Case& c : std::vector<Case>{
             {Arrangement::AlignLeft, {100, 900, 400, 100}},
             {Arrangement::AlignRight, {700, 900, 400, 100}},
             {Arrangement::AlignTop, {500, 200, 400, 100}},
             {Arrangement::AlignBottom, {500, 400, 400, 100}},
             {Arrangement::CentreHorizontally, {400, 900, 400, 100}},
             {Arrangement::CentreVertically, {500, 300, 400, 100}},
             {Arrangement::SameWidth, {500, 900, 1000, 100}},
             {Arrangement::SameHeight, {500, 900, 400, 300}},
             {Arrangement::SameSize, {500, 900, 1000, 300}},
         }) {
        const auto out = arrange({a, b}, c.how);
        EXPECT_EQ(out[0], a) << int(c.how);
        EXPECT_EQ(out[1], c.expected) << int(c.how);
    }
}

// An object at a rectangle given in millimetres.
DesignObject object(int id, DesignKind kind, int band, const QRectF& mm, const QString& text = {}) {
    DesignObject o;
    o.id = id;
    o.kind = kind;
    o.band = band;
    o.rect = QRectF(mmToFru(mm.x()), mmToFru(mm.y()), mmToFru(mm.width()), mmToFru(mm.height()));
    o.text = text;
    return o;
}

// A surface in a view, answering its requests the way the designer's document does.
class Surface : public ::testing::Test {
  protected:
    void SetUp() override {
        content_.widthFru = mmToFru(150);
        content_.bands = {{QStringLiteral("Seitenkopf"), mmToFru(15)},
                          {QStringLiteral("Detail"), mmToFru(10)},
                          {QStringLiteral("Seitenfuß"), mmToFru(10)}};
        content_.objects = {
            object(1, DesignKind::Label, 0, QRectF(10, 2, 30, 5), QStringLiteral("Artikel")),
            object(2, DesignKind::Field, 1, QRectF(10, 2, 30, 5), QStringLiteral("artikel.name")),
            object(3, DesignKind::Box, 1, QRectF(60, 1, 20, 6)),
        };
        scene_.setContent(content_);
        view_.setScene(&scene_);
        view_.setDragMode(QGraphicsView::RubberBandDrag);
        view_.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view_.resize(800, 500);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        QObject::connect(&scene_, &DesignScene::placementsRequested,
                         [this](const std::vector<Placement>& ps, const QString&) {
                             placements_ = ps;
                             for (const Placement& p : ps)
                                 for (DesignObject& o : content_.objects)
                                     if (o.id == p.id) o.band = p.band, o.rect = p.rect;
                             scene_.setContent(content_);
                         });
        QObject::connect(&scene_, &DesignScene::bandHeightRequested, [this](int band, double h) {
            content_.bands[band].heightFru = h;
            scene_.setContent(content_);
        });
    }
    QPoint at(QPointF scenePoint) { return view_.mapFromScene(scenePoint); }
    QPoint centreOf(int id) { return at(scene_.objectSceneRect(id).center()); }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QWidget* vp = view_.viewport();
        QTest::mousePress(vp, Qt::LeftButton, mods, from);
        // In steps, as a hand moves: the view starts a drag only past the drag distance.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(vp, from + (to - from) * i / 4);
        QTest::mouseRelease(vp, Qt::LeftButton, mods, to);
    }
    const DesignObject& obj(int id) {
        for (const DesignObject& o : content_.objects)
            if (o.id == id) return o;
        throw std::logic_error("no object");
    }

    DesignContent content_;
    DesignScene scene_;
    QGraphicsView view_;
    std::vector<Placement> placements_;
};

TEST_F(Surface, DraggingMovesTheObjectOnTheGridIntoTheBandUnderIt) {
    scene_.setGridStep(mmToFru(1));
    // Down by the first band and its bar plus 3 mm: the label lands in the detail band.
    const double down = fruToPixels(mmToFru(15) + kBandBarFru + mmToFru(3));
    drag(centreOf(1), centreOf(1) + QPoint(int(fruToPixels(mmToFru(5))), int(std::lround(down))));
    ASSERT_EQ(placements_.size(), 1u);
    EXPECT_EQ(obj(1).band, 1);
    EXPECT_NEAR(obj(1).rect.left(), std::round(mmToFru(15)), 1);
    EXPECT_NEAR(obj(1).rect.top(), std::round(mmToFru(5)), 1);
    EXPECT_EQ(obj(1).rect.size(), QSizeF(mmToFru(30), mmToFru(5)));
    // The moved object stays selected after the surface was rebuilt.
    EXPECT_EQ(scene_.selectedIds(), std::vector<int>{1});
}

TEST_F(Surface, TheHandleResizesAndTheKeysMoveAndResize) {
    scene_.setGridStep(mmToFru(1));
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, centreOf(3));
    ASSERT_EQ(scene_.selectedIds(), std::vector<int>{3});
    const QRectF r = scene_.objectSceneRect(3);
    const QPoint handle = at(r.bottomRight() - QPointF(1, 1));
    drag(handle, handle + QPoint(int(fruToPixels(mmToFru(10))), int(fruToPixels(mmToFru(4)))));
    EXPECT_EQ(obj(3).rect.topLeft(), QPointF(mmToFru(60), mmToFru(1)));
    EXPECT_NEAR(obj(3).rect.width(), mmToFru(30), mmToFru(1));
    EXPECT_NEAR(obj(3).rect.height(), mmToFru(10), mmToFru(1));
    const QRectF sized = obj(3).rect;

    view_.setFocus();
    struct Key {
        int key;
        Qt::KeyboardModifiers mods;
        QRectF expected;
    };
    const double s = std::round(mmToFru(1));
    QRectF now = sized;
    for (const Key& k : std::vector<Key>{
             {Qt::Key_Right, {}, now.translated(s, 0)},
             {Qt::Key_Down, {}, now.translated(s, s)},
             {Qt::Key_Left, Qt::ShiftModifier, now.translated(s, s).adjusted(0, 0, -s, 0)},
             {Qt::Key_Down, Qt::ShiftModifier, now.translated(s, s).adjusted(0, 0, -s, s)},
             {Qt::Key_Up, {}, now.translated(s, 0).adjusted(0, 0, -s, s)},
         }) {
        QTest::keyClick(view_.viewport(), Qt::Key(k.key), k.mods);
        EXPECT_NEAR(obj(3).rect.left(), k.expected.left(), 1) << k.key;
        EXPECT_NEAR(obj(3).rect.top(), k.expected.top(), 1) << k.key;
        EXPECT_NEAR(obj(3).rect.width(), k.expected.width(), 1) << k.key;
        EXPECT_NEAR(obj(3).rect.height(), k.expected.height(), 1) << k.key;
    }
}

TEST_F(Surface, RubberBandSelectsTheObjectsItCovers) {
    const QRectF both = scene_.objectSceneRect(2).united(scene_.objectSceneRect(3));
    drag(at(both.topLeft() - QPointF(4, 1)), at(both.bottomRight() + QPointF(4, 2)));
    auto ids = scene_.selectedIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{2, 3}));
    EXPECT_TRUE(placements_.empty());  // nothing moved
    // Arrow keys now move both alike, in one request.
    view_.setFocus();
    QTest::keyClick(view_.viewport(), Qt::Key_Right);
    ASSERT_EQ(placements_.size(), 2u);
    EXPECT_NEAR(obj(2).rect.left(), mmToFru(10) + kFruPerPixel, 1e-6);
    EXPECT_NEAR(obj(3).rect.left(), mmToFru(60) + kFruPerPixel, 1e-6);
}

TEST_F(Surface, DraggingABandsBarAsksForItsNewHeight) {
    scene_.setGridStep(mmToFru(1));
    QSignalSpy spy(&scene_, &DesignScene::bandHeightRequested);
    const QPoint from = at(scene_.bandBarSceneRect(1).center());
    drag(from, from + QPoint(0, int(std::lround(fruToPixels(mmToFru(6))))));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 1);
    EXPECT_NEAR(spy[0][1].toDouble(), mmToFru(16), mmToFru(1));
    // The bands below follow: the page footer now starts 6 mm further down.
    EXPECT_NEAR(scene_.geometry().top(2), mmToFru(15 + 16) + 2 * kBandBarFru, mmToFru(1));
    // Up past the band's top: the band becomes empty, never negative.
    spy.clear();
    const QPoint moved = at(scene_.bandBarSceneRect(1).center());
    drag(moved, moved - QPoint(0, int(fruToPixels(mmToFru(30)))));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].toDouble(), 0);
    // A double click on a bar asks for the band's properties, once the click is over.
    QSignalSpy activated(&scene_, &DesignScene::bandActivated);
    const QPoint bar2 = at(scene_.bandBarSceneRect(2).center());
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, bar2);
    QTest::mouseDClick(view_.viewport(), Qt::LeftButton, {}, bar2);
    EXPECT_EQ(activated.count(), 0);
    ASSERT_TRUE(activated.wait(1000));
    EXPECT_EQ(activated[0][0].toInt(), 2);
}

TEST_F(Surface, AnInsertToolPlacesTheNewObjectWhereClicked) {
    QSignalSpy spy(&scene_, &DesignScene::insertRequested);
    scene_.setGridStep(mmToFru(5));
    scene_.setInsertKind(DesignKind::Line);
    const double y = scene_.geometry().top(2) + mmToFru(4);
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, {},
                      at(QPointF(fruToPixels(mmToFru(21)), fruToPixels(y))));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<DesignKind>(), DesignKind::Line);
    const auto p = spy[0][1].value<Placement>();
    EXPECT_EQ(p.band, 2);
    EXPECT_NEAR(p.rect.left(), mmToFru(20), 1);
    EXPECT_NEAR(p.rect.top(), mmToFru(5), 1);
    EXPECT_EQ(p.rect.size(), defaultObjectSize(DesignKind::Line));
    EXPECT_FALSE(scene_.insertKind());  // one object per tool choice
}

}  // namespace
}  // namespace portiva::report::designer
