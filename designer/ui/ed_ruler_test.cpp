// Rulers drawn into images, and the selection frame's placement.
#include "ed_ruler.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "designer/model/design_metrics.h"
#include "designer/model/item_dat.h"
#include "designer/model/page_dat.h"
#include "designer/model/units.h"
#include "focus_area.h"

namespace plenvo {
namespace {

std::int32_t mm(double v) {
    // Rounds to the whole units in which the page record stores lengths, so the tests work with
    // extents as a page would hold them.
    return inchToUnits(v / kMmPerInch);
}

// How many dark pixels follow one another from `at` in the direction `step`.
int darkRun(const QImage& img, QPoint at, QPoint step) {
    int n = 0;
    // The image's edge ends the run as a light pixel does, and a light starting pixel gives 0.
    for (; img.valid(at) && qGray(img.pixel(at)) < 128; at += step)
        ++n;
    return n;
}
const QPoint kUp(0, -1), kDown(0, 1), kLeft(-1, 0), kRight(1, 0);

QImage drawRuler(const tPageDat& page, const DesignMetrics& m, TRulertype type, QSize size) {
    TEdRuler ruler(page, m);
    ruler.setRType(type);
    // With the outline on, row 19 of the top ruler and row 0 of the bottom one would be dark, and
    // the tests expect them blank beyond the ticks.
    ruler.setBorderStyle(TEdRuler::bsNone);
    ruler.resize(size);
    QImage img(size, QImage::Format_RGB32);
    // paintRuler leaves the background alone and a new QImage is uninitialised, so the white has
    // to come from here.
    img.fill(Qt::white);
    QPainter p(&img);
    ruler.paintRuler(p);
    return img;
}

struct StepCase {
    double labelMm;
    double zoom;
    double step;     // expected tick step, mm
    int labelEvery;  // mm between numbers
};

class RulerSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(RulerSteps, TickStepAndNumbersFollowThePixelsPerMillimetre) {
    const StepCase c = GetParam();
    const double inch = mm(c.labelMm) / kUnitsPerInch;
    const auto ticks = rulerTicks(inch, 96, c.zoom);
    ASSERT_FALSE(ticks.empty());
    // One tick per step begun: 100 mm in steps of 0.5 gives 200. The small subtraction keeps a
    // floating-point excess from counting as one more step.
    const int expectedCount = static_cast<int>(std::ceil(inch * kMmPerInch / c.step - 1e-9));
    EXPECT_EQ(static_cast<int>(ticks.size()), expectedCount);
    for (size_t i = 0; i < ticks.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const double at = n * c.step;
        EXPECT_EQ(ticks[i].pixel, std::lround(96 * c.zoom * at / kMmPerInch)) << "tick " << n;
        EXPECT_EQ(ticks[i].length, n % 10 == 0 ? 10 : n % 5 == 0 ? 6 : 2) << "tick " << n;
        if (n % 10 == 0) {
            EXPECT_EQ(ticks[i].label, QStringLiteral("%1").arg(std::lround(at), 3));
            // The added 1e-9 lifts a position just under a multiple over it; otherwise fmod would
            // return nearly labelEvery instead of nearly 0.
            EXPECT_NEAR(std::fmod(at + 1e-9, c.labelEvery), 0, 1e-6);
        } else {
            EXPECT_TRUE(ticks[i].label.isEmpty());
        }
    }
}

// For the second case, 100 mm at zoom 4 is 1512 pixels, or 15.12 per millimetre; k = 15 gives a
// step of 0.5 mm and a number every 5 mm.
INSTANTIATE_TEST_SUITE_P(Cases, RulerSteps,
                         ::testing::Values(StepCase{100, 1, 1, 10},              // k = 4
                                           StepCase{100, 4, 0.5, 5},             // k = 15
                                           StepCase{20, 4 * M_SQRT2, 0.2, 2}));  // k = 21

TEST(RulerTicks, HundredMillimetresAtZoomOneAreNumberedTenToHundredAndEndAtTheLabelEnd) {
    const auto ticks = rulerTicks(mm(100) / kUnitsPerInch, 96, 1);
    ASSERT_EQ(ticks.size(), 100u);
    EXPECT_EQ(ticks.front().pixel, 4);  // 1 mm
    EXPECT_EQ(ticks[9].label, QStringLiteral(" 10"));
    EXPECT_EQ(ticks.back().label, QStringLiteral("100"));
    // 100 mm * 96 / 25.4 is 377.95, rounded to 378.
    EXPECT_EQ(ticks.back().pixel, 378);
    EXPECT_EQ(rulerStep(0), 10);
    EXPECT_EQ(rulerStep(1), 5);
    // 3 is the last value of its band and 40 the first of the finest one, so a shifted limit in
    // rulerStep shows up here.
    EXPECT_EQ(rulerStep(3), 2);
    EXPECT_EQ(rulerStep(40), 0.1);
}

TEST(RulerPainting, TicksGrowAwayFromTheLabelOnEveryEdge) {
    tPageDat page;
    page.width = mm(100);
    page.height = mm(100);
    DesignMetrics m{1.0, 96, 96};
    // Tick 5 mm (length 6) at pixel 19, tick 10 mm (length 10) at 38, tick 1 mm (2) at 4.
    const QImage top = drawRuler(page, m, rTop, {378, 20});
    // Each run starts at the tick's end nearest the label and must have the exact length, which
    // checks both ends and the direction of growth.
    EXPECT_EQ(darkRun(top, {4, 18}, kUp), 2);
    EXPECT_EQ(darkRun(top, {19, 18}, kUp), 6);
    EXPECT_EQ(darkRun(top, {38, 18}, kUp), 10);
    EXPECT_EQ(qGray(top.pixel(38, 19)), 255);  // nothing below the tick's start
    const QImage bottom = drawRuler(page, m, rBottom, {378, 20});
    EXPECT_EQ(darkRun(bottom, {19, 1}, kDown), 6);
    EXPECT_EQ(qGray(bottom.pixel(19, 0)), 255);
    const QImage left = drawRuler(page, m, rLeft, {20, 378});
    EXPECT_EQ(darkRun(left, {18, 19}, kLeft), 6);
    const QImage right = drawRuler(page, m, rRight, {20, 378});
    EXPECT_EQ(darkRun(right, {1, 38}, kRight), 10);
    // Numbers are written next to the long ticks: the top ruler's " 10" lies left of pixel 38.
    bool inked = false;
    // The number's box starts 10 pixels left of the tick, at (28, 1). The ticks at 30 and 34 are 2
    // pixels long and stay near row 18, so ink in rows 1 to 8 comes from the text. The limit of
    // 160 also accepts the paler pixels of smoothed glyphs.
    for (int x = 28; x < 38 && !inked; ++x)
        for (int y = 1; y < 9 && !inked; ++y)
            inked = qGray(top.pixel(x, y)) < 160;
    EXPECT_TRUE(inked);
}

TEST(RulerPainting, SingleBorderOutlinesTheControl) {
    tPageDat page;
    page.width = mm(50);
    DesignMetrics m;
    TEdRuler ruler(page, m);
    ruler.setRType(rTop);
    // No border style is set, so this also checks that the outline is on by default. The far
    // corners at 188 and 19 are the last pixels of a 189 by 20 control.
    ruler.resize(189, 20);
    QImage img(ruler.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    ruler.paintRuler(p);
    p.end();
    for (QPoint at : {QPoint(0, 0), QPoint(188, 0), QPoint(0, 19), QPoint(188, 19), QPoint(90, 0)})
        EXPECT_LT(qGray(img.pixel(at)), 128) << at.x() << "," << at.y();
}

// ---- selection frame ----

TEST(FrameRect, CoversTheBoxOfEveryOrientationIncludingTheAnchor) {
    const QPoint a(50, 80);
    const QSize s(12, 30);
    // The anchor is the box's top left corner for orientation 0, bottom left for 1, bottom right
    // for 2 and top right for 3. Both corners are inclusive: 12 columns from 50 end at 61.
    EXPECT_EQ(frameRect(a, s, 0), QRect(QPoint(50, 80), QPoint(61, 109)));
    EXPECT_EQ(frameRect(a, s, 1), QRect(QPoint(50, 51), QPoint(61, 80)));
    EXPECT_EQ(frameRect(a, s, 2), QRect(QPoint(39, 51), QPoint(50, 80)));
    EXPECT_EQ(frameRect(a, s, 3), QRect(QPoint(39, 80), QPoint(50, 109)));
}

class FocusAreaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A 90° element at pixel anchor (50, 80) of size (12, 30) at 96 dpi and zoom 1.
        item.orient = 1;
        // At 96 dpi and zoom 1, 50/96 inch is 50 pixels. The record is filled after the frame was
        // constructed, so the frame has to read it when shown.
        item.setPosxInch(50 / 96.0);
        item.setPosyInch(80 / 96.0);
        item.setSizexInch(12 / 96.0);
        item.setSizeyInch(30 / 96.0);
        parent.resize(200, 200);
    }
    tItemDat item;
    DesignMetrics metrics{1.0, 96, 96};
    // Declared before the frame and so destroyed after it. In the other order the parent would try
    // to delete a child that is not on the heap.
    QWidget parent;
    TFocusArea frame{item, metrics, &parent};
};

TEST_F(FocusAreaTest, NinetyDegreeElementIsFramedOverItsPixelsShiftedIntoTheSurface) {
    // The parent is never shown, so isVisible would be false throughout; isVisibleTo asks whether
    // the frame would appear along with its parent.
    EXPECT_FALSE(frame.isVisibleTo(&parent));
    frame.ShowAt({55, 70});
    EXPECT_TRUE(frame.active());
    EXPECT_TRUE(frame.isVisibleTo(&parent));
    EXPECT_EQ(frame.anchor(), QPoint(50, 80));
    EXPECT_EQ(frame.frameSize(), QSize(12, 30));
    // The pointer's distance from the anchor: 55 - 50 and 70 - 80.
    EXPECT_EQ(frame.grabOffset(), QPoint(5, -10));
    // Columns 50..61 and rows 51..80 of the picture, in the surface 20 pixels further.
    EXPECT_EQ(frame.geometry(), QRect(QPoint(70, 71), QPoint(81, 100)));
    QImage img(frame.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    frame.render(&img, {}, {}, QWidget::RenderFlags());  // no background: the frame is clear
    EXPECT_LT(qGray(img.pixel(0, 0)), 128);
    // The last pixel of the 12 by 30 frame, opposite the corner checked above.
    EXPECT_LT(qGray(img.pixel(11, 29)), 128);
    EXPECT_EQ(qGray(img.pixel(5, 15)), 255);  // clear inside
}

TEST_F(FocusAreaTest, DragFollowsThePointerAndAStillPointerLeavesMovedAlone) {
    frame.ShowAt({55, 70});
    frame.DragTo({55, 70});
    EXPECT_FALSE(frame.moved());
    frame.DragTo({60, 75});
    EXPECT_TRUE(frame.moved());
    // The anchor is the pointer less the grab offset: 60 - 5 and 75 + 10. The element's own
    // anchor, checked next, stays put during the drag.
    EXPECT_EQ(frame.anchor(), QPoint(55, 85));
    EXPECT_EQ(frame.elementAnchor(), QPoint(50, 80));
    frame.DragTo({60, 75});
    // Repeating a position must not clear the flag that an earlier step of the drag has set.
    EXPECT_TRUE(frame.moved());
    frame.HideFrame();
    EXPECT_FALSE(frame.active());
    frame.HideFrame();  // a hidden frame stays as it is
    EXPECT_FALSE(frame.active());
    EXPECT_FALSE(frame.isVisibleTo(&parent));
    frame.DragTo({90, 90});  // an inactive frame does not move
    EXPECT_EQ(frame.anchor(), QPoint(55, 85));
    frame.ShowFrame();
    EXPECT_TRUE(frame.active());
    EXPECT_TRUE(frame.isVisibleTo(&parent));
}

}  // namespace
}  // namespace plenvo
