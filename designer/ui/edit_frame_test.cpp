// The design surface driven with the mouse and the keyboard commands, offscreen.
#include "edit_frame.h"

#include <QTest>
#include <functional>
#include <map>

#include "design_picture.h"
#include "focus_area.h"
#include "surface_fixture.h"

namespace plenvo {
namespace {

using test::ElementSpec;
using test::mm;

// Stands in for the main window and records what the surface reports. Without an edit function
// EditElement returns false, which the surface treats as a cancelled dialog.
class HostStub : public EditFrameHost {
  public:
    bool EditElement(int kind) override {
        editedKinds.push_back(kind);
        return edit ? edit() : false;
    }
    void setPanelText(int panel, const QString& text) override { panels[panel] = text; }
    void setUndoEnabled(bool on) override {
        undoEnabled = on;
        ++undoCalls;
    }

    std::function<bool()> edit;
    std::vector<int> editedKinds;
    std::map<int, QString> panels;
    bool undoEnabled = false;
    int undoCalls = 0;
};

// Looks for a pixel darker than mid-grey. Both bounds are inclusive, as QRect defines right() and
// bottom(). Points outside the image are skipped, so an area may reach past the edge.
bool anyDark(const QImage& img, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.valid(x, y) && qGray(img.pixel(x, y)) < 128) return true;
    return false;
}

// Drives a real surface through Qt mouse events. state and host belong to the fixture and outlast
// a rebuilt surface, so a test may call build more than once and set host fields in between.
class EditFrameTest : public test::DesignerFixture {
  protected:
    // A 100 × 50 mm label at zoom 2 and 96 pixels per inch; the elements are committed.
    void build(std::initializer_list<ElementSpec> elements) {
        newLabel(100, 50);
        ctx.metrics() = DesignMetrics{2.0, 96, 96};
        for (const ElementSpec& e : elements)
            addElement(e);
        // Starts each test with an empty change log, and makes this table the one that a later
        // UndoChanges returns to.
        store().CommitChanges();
        frame = std::make_unique<TEditFrame>(ctx, state, host);
        frame->LayoutFrame();
        frame->Redraw();
        frame->show();
    }
    QWidget* pic() const { return frame->picture(); }
    void press(QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(pic(), b, {}, at);
    }
    void release(QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(pic(), b, {}, at);
    }
    void move(QPoint at) { QTest::mouseMove(pic(), at); }
    void click(QPoint at) {
        press(at);
        release(at);
    }
    // Plays the whole sequence the surface depends on: the first click leaves it in esSelected,
    // without which a double-click is ignored, and the last release opens the edit.
    void doubleClick(QPoint at) {
        click(at);
        QTest::mouseDClick(pic(), Qt::LeftButton, {}, at);
        release(at);
    }

    TEditState state = esIdle;
    HostStub host;
    // Declared after state and host, so it is destroyed before the objects it holds references to.
    std::unique_ptr<TEditFrame> frame;
};

// At 192 pixels per inch, 100 × 50 mm round to 756 × 378 pixels, and the strips add 20 on each
// side. That puts the bottom strip at 20 + 378 = 398 and the right one at 20 + 756 = 776. The
// image resolution leaves the zoom out: 96 / 0.0254 is about 3780 dots per metre.
TEST_F(EditFrameTest, LayoutPutsRulersAlongThePictureEdges) {
    build({});
    EXPECT_EQ(frame->size(), QSize(756 + 40, 378 + 40));
    EXPECT_EQ(pic()->geometry(), QRect(20, 20, 756, 378));
    EXPECT_EQ(frame->ruler(rTop)->mapTo(frame.get(), QPoint(0, 0)), QPoint(20, 0));
    EXPECT_EQ(frame->ruler(rTop)->size(), QSize(756, 20));
    EXPECT_EQ(frame->ruler(rBottom)->mapTo(frame.get(), QPoint(0, 0)), QPoint(20, 398));
    EXPECT_EQ(frame->ruler(rLeft)->mapTo(frame.get(), QPoint(0, 0)), QPoint(0, 20));
    EXPECT_EQ(frame->ruler(rRight)->mapTo(frame.get(), QPoint(0, 0)), QPoint(776, 20));
    EXPECT_EQ(frame->ruler(rRight)->size(), QSize(20, 378));
    EXPECT_EQ(frame->picture()->image().dotsPerMeterX(), 3780);
}

TEST_F(EditFrameTest, PressAndReleaseWithoutMovingSelectsAndWritesNothing) {
    build({{acStaticText, "A"}});
    const auto before = store().ClientDataSet.rows();
    click({5, 5});
    EXPECT_EQ(state, esSelected);
    EXPECT_TRUE(frame->focusArea()->active());
    EXPECT_EQ(store().ClientDataSet.rows(), before);
    EXPECT_FALSE(store().HasChanges());
    EXPECT_FALSE(store().Modified);
    // No call at all shows that the path after an edit was not run, not merely that undo stayed
    // off.
    EXPECT_EQ(host.undoCalls, 0);
    // The panel shows the element's corner at 0, not the clicked point at 5 pixels.
    EXPECT_EQ(host.panels[1], QStringLiteral(" X: %1 mm").arg(QLocale().toString(0.0, 'f', 2)));
}

// The element is grabbed 5 pixels inside its corner, so pointer x 15 means element x 10. That is
// 10 / 192 × 25.4 = 1.32 mm in the panel and 520.8, rounded to 521, in the table, whose unit is
// 1/10000 inch.
TEST_F(EditFrameTest, DragOfTenPixelsAtZoomTwoStoresTheNewPositionAndMovesTheRecordLast) {
    build({{acStaticText, "A"}, {acStaticText, "B", mm(50), mm(20)}});
    press({5, 5});
    EXPECT_EQ(state, esDragging);
    move({15, 5});
    EXPECT_EQ(host.panels[1], QStringLiteral(" X: %1 mm").arg(QLocale().toString(1.32, 'f', 2)));
    release({15, 5});
    EXPECT_EQ(texts(), QStringList({"B", "A"}));
    EXPECT_EQ(column("posx").last(), 521);  // 10 / 192 inch
    EXPECT_EQ(column("posy").last(), 0);
    EXPECT_EQ(state, esSelected);
    EXPECT_TRUE(frame->focusArea()->active());
    EXPECT_EQ(frame->focusArea()->anchor(), QPoint(10, 0));
    EXPECT_TRUE(host.undoEnabled);
    EXPECT_TRUE(store().Modified);
    store().UndoChanges();  // the drag is undone back to its commit point
    EXPECT_EQ(texts(), QStringList({"A", "B"}));
}

// With the grab at (5, 5), the release at (25, 9) puts the element at (20, 4), although the last
// move event only reached x 10. The nudge then has to start from 20 and arrive at 19.
TEST_F(EditFrameTest, ReleaseAwayFromTheLastMoveWritesTheReleasePointAndTheFrameFollows) {
    build({{acStaticText, "A"}});
    press({5, 5});
    move({10, 5});
    release({25, 9});
    EXPECT_EQ(column("posx"), QVector<qint64>({inchToUnits(20 / 192.0)}));
    EXPECT_EQ(column("posy"), QVector<qint64>({inchToUnits(4 / 192.0)}));
    EXPECT_EQ(frame->focusArea()->anchor(), QPoint(20, 4));
    frame->NudgeSelected(Nudge::Left);  // from where the element is, not from the last move
    EXPECT_EQ(column("posx"), QVector<qint64>({inchToUnits(19 / 192.0)}));
}

TEST_F(EditFrameTest, PressInAnOverlapSelectsTheFirstElementWhichMovesToTheEnd) {
    // In pixels A spans about 0 to 38 and B about 19 to 58, so x 30 hits both. The earlier record
    // wins the hit test.
    build({{acStaticText, "A", 0, 0, 2000, 1000}, {acStaticText, "B", 1000, 0, 2000, 1000}});
    press({30, 5});  // 1563 / 10000 inch: inside both
    EXPECT_EQ(item().text, "A");
    move({31, 6});
    release({31, 6});
    EXPECT_EQ(texts(), QStringList({"B", "A"}));
}

struct PlaceCase {
    ElementSpec element;
    QPoint at;
};

// Covers a turned text and a barcode. Each round builds a fresh label, places one element and
// checks the table, the picture and the undo.
TEST_F(EditFrameTest, PlacedElementsAreDrawnAtOnceAndTheSurfaceReturnsToIdle) {
    const PlaceCase cases[] = {
        {{acStaticText, "Gedreht", 0, 0, 1500, 600, 3}, {100, 50}},
        {{acBarcode, "4006381333931", 0, 0, 95 * 130, 3000, 0}, {20, 20}},
    };
    for (const PlaceCase& c : cases) {
        // A lies near pixel (605, 302), well away from both placing points, so dark pixels in the
        // checked areas can only come from the new element.
        build({{acStaticText, "A", mm(80), mm(40)}});
        host.panels[3] = "Aktion : Test";
        // Takes the place of a confirmed element dialog; tItemDat has to be filled before the
        // press that places it.
        fillItem(c.element);
        frame->StartPlacing();
        EXPECT_EQ(state, esPlacing);
        EXPECT_EQ(pic()->cursor().shape(), Qt::DragMoveCursor);
        move(c.at);
        press(c.at);
        release(c.at);
        EXPECT_EQ(state, esIdle);
        EXPECT_EQ(host.panels[3], QString());
        EXPECT_EQ(item().action, acNone);
        EXPECT_EQ(pic()->cursor().shape(), Qt::ArrowCursor);
        EXPECT_FALSE(frame->focusArea()->active());
        EXPECT_EQ(texts(), QStringList({"A", c.element.text}));
        // Unlike a drag, placing has no grab offset: the clicked point itself becomes the
        // position.
        EXPECT_EQ(column("posx").last(), inchToUnits(c.at.x() / 192.0));
        EXPECT_EQ(column("posy").last(), inchToUnits(c.at.y() / 192.0));
        EXPECT_TRUE(host.undoEnabled);
        // Drawn over the picture without a redraw, inside the element's box around the click.
        const QSize px(static_cast<int>(roundHalfEven(c.element.sizex * 192 / 10000.0)),
                       static_cast<int>(roundHalfEven(c.element.sizey * 192 / 10000.0)));
        const QRect box = frameRect(c.at, px, c.element.orient);
        EXPECT_TRUE(anyDark(frame->picture()->image(), box));
        // The 40 pixel wide strip just right of the box must stay light, which shows that the
        // drawing does not spill over its width.
        EXPECT_FALSE(anyDark(frame->picture()->image(),
                             QRect(box.right() + 2, box.top(), 40, box.height())));
        store().UndoChanges();  // back to the commit just before the append
        EXPECT_EQ(texts(), QStringList({"A"}));
    }
}

TEST_F(EditFrameTest, DoubleClickEditRewritesTheElementAtTheEndAndSelectsItAgain) {
    build({{acStaticText, "A"}, {acStaticText, "B", mm(50), mm(20)}});
    // Changes tItemDat as a confirmed dialog would; the surface itself has to write it to the
    // store.
    host.edit = [this] {
        item().text = "Neu";
        return true;
    };
    doubleClick({5, 5});
    ASSERT_EQ(host.editedKinds, std::vector<int>({acStaticText}));
    EXPECT_EQ(texts(), QStringList({"B", "Neu"}));
    EXPECT_EQ(state, esSelected);
    EXPECT_TRUE(frame->focusArea()->active());
    EXPECT_TRUE(store().Modified);
}

// Where elements overlap, the edited one stays selected after its rewrite (not the one now first
// under the pointer), so a keyboard command afterwards acts on it.
TEST_F(EditFrameTest, AnEditedElementOverAnotherStaysSelected) {
    build({{acStaticText, "A"}, {acStaticText, "B"}});
    host.edit = [this] {
        item().text = "Neu";
        return true;
    };
    doubleClick({5, 5});  // A, drawn first, is found first
    ASSERT_EQ(state, esSelected);
    frame->NudgeSelected(Nudge::Right);
    EXPECT_EQ(texts(), QStringList({"B", "Neu"}));
    // B stays at 0 while the edited record, now last, moves by one pixel, about 52 units.
    EXPECT_EQ(column("posx"), QVector<qint64>({0, inchToUnits(1 / 192.0)}));
}

// host.edit is left empty, so the stub reports a cancelled dialog after recording the call.
TEST_F(EditFrameTest, CancelledEditKeepsTheSelectionAndTheTable) {
    build({{acStaticText, "A"}});
    doubleClick({5, 5});
    EXPECT_EQ(host.editedKinds.size(), 1u);
    EXPECT_EQ(texts(), QStringList({"A"}));
    EXPECT_FALSE(store().HasChanges());
    EXPECT_EQ(state, esSelected);
    EXPECT_TRUE(frame->focusArea()->active());
}

// The cancel puts the surface back to idle while the button is still down, so the later release
// finds no drag to finish.
TEST_F(EditFrameTest, EscapeWhileDraggingEndsTheSelectionAndTheReleaseWritesNothing) {
    build({{acStaticText, "A"}});
    press({5, 5});
    frame->CancelSelection();
    move({25, 5});
    release({25, 5});
    EXPECT_EQ(state, esIdle);
    EXPECT_FALSE(frame->focusArea()->active());
    EXPECT_EQ(column("posx"), QVector<qint64>({0}));
    EXPECT_FALSE(store().HasChanges());
}

// The left click selects A first; the right press must end that selection and not begin a new one.
TEST_F(EditFrameTest, RightClickOnAnElementSelectsNothing) {
    build({{acStaticText, "A"}, {acStaticText, "B", mm(50), mm(20)}});
    click({5, 5});
    press({5, 5}, Qt::RightButton);
    release({5, 5}, Qt::RightButton);
    EXPECT_EQ(state, esIdle);
    EXPECT_FALSE(frame->focusArea()->active());
    EXPECT_FALSE(frame->focusArea()->isVisible());
}

// Neither the edit nor a nudge commits, so one UndoChanges takes back all four changes and returns
// to the table that build committed. Two steps right and one down give the anchor (2, 1).
TEST_F(EditFrameTest, NudgesAreUndoneTogetherWithTheEditBeforeThem) {
    build({{acStaticText, "A"}});
    host.edit = [this] {
        item().text = "Neu";
        return true;
    };
    doubleClick({5, 5});
    frame->NudgeSelected(Nudge::Right);
    frame->NudgeSelected(Nudge::Right);
    frame->NudgeSelected(Nudge::Down);
    EXPECT_EQ(column("posx"), QVector<qint64>({inchToUnits(2 / 192.0)}));
    EXPECT_EQ(column("posy"), QVector<qint64>({inchToUnits(1 / 192.0)}));
    EXPECT_EQ(texts(), QStringList({"Neu"}));
    EXPECT_EQ(frame->focusArea()->anchor(), QPoint(2, 1));
    store().UndoChanges();
    EXPECT_EQ(texts(), QStringList({"A"}));
    EXPECT_EQ(column("posx"), QVector<qint64>({0}));
}

TEST_F(EditFrameTest, EraseDeletesTheSelectedElementOnly) {
    build({{acStaticText, "A"}, {acStaticText, "B", mm(50), mm(20)}});
    click({5, 5});
    frame->EraseSelected();
    EXPECT_EQ(texts(), QStringList({"B"}));
    EXPECT_EQ(state, esIdle);
    EXPECT_TRUE(host.undoEnabled);
    // The first erase left the surface idle, so this call returns before it reaches the store.
    frame->EraseSelected();  // nothing selected: nothing happens
    EXPECT_EQ(texts(), QStringList({"B"}));
}

// Regression: a redraw (or a preview, or the list) leaves another record current; a keyboard
// command afterwards must still change the element the user selected.
TEST_F(EditFrameTest, KeyboardCommandsActOnTheSelectedElementAfterTheTableWasWalked) {
    build({{acStaticText, "A"}, {acStaticText, "B", mm(50), mm(20)}});
    click({5, 5});
    frame->Redraw();  // the current record is now B
    frame->NudgeSelected(Nudge::Right);
    EXPECT_EQ(texts(), QStringList({"B", "A"}));
    EXPECT_EQ(column("posx"), QVector<qint64>({mm(50), inchToUnits(1 / 192.0)}));
    frame->Redraw();
    // The nudge moved A to the end and noted it there, so the erase must remove A and not the
    // record now in A's old row.
    frame->EraseSelected();
    EXPECT_EQ(texts(), QStringList({"B"}));
}

// Row 0 is deleted behind the surface's back, so B moves into the row number that was noted for A.
// Only the comparison of the record content reveals this. The nudge drops the selection without
// writing, and the erase then finds the surface idle.
TEST_F(EditFrameTest, SelectionIsDroppedWhenItsRecordChangedUnderneath) {
    build({{acStaticText, "A"}, {acStaticText, "B", mm(50), mm(20)}});
    click({5, 5});
    store().UndoChanges();
    store().ClientDataSet.first();
    store().DeleteItem();  // A is gone; B is where A was
    frame->NudgeSelected(Nudge::Left);
    frame->EraseSelected();
    EXPECT_EQ(texts(), QStringList({"B"}));
    EXPECT_EQ(column("posx"), QVector<qint64>({mm(50)}));
    EXPECT_EQ(state, esIdle);
}

}  // namespace
}  // namespace plenvo
