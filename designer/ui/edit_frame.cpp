/*
 * Runs the mouse and keyboard interaction of the design surface as a small state machine over the
 * shared state_. A left press on an element leads from esIdle to esDragging and the release to
 * esSelected; a double-click then goes through esEditPending, whose release opens the dialog.
 * StartPlacing sets esPlacing, and the next press drops the element held in tItemDat. Positions
 * travel from picture pixels through tItemDat into the store. ReplaceItem moves the rewritten
 * record to the end of the table, so the selection has to be noted again after each one.
 */
#include "edit_frame.h"

#include <QLocale>
#include <QPainter>

#include "design_picture.h"
#include "designer/model/designer_context.h"
#include "designer/model/units.h"
#include "focus_area.h"

namespace plenvo {
namespace {

// Thickness of the ruler strips in pixels, and so the offset of the picture inside the frame.
// Mouse points arrive in picture pixels and do not contain it.
constexpr int kStrip = 20;

// The resolution passed in must already include the zoom: 10 pixels at 2 × 96 pixels per inch give
// 1.32 mm.
QString millimetres(const QString& axis, int pixel, double pixelsPerInch) {
    const double mm = pixel * kMmPerInch / pixelsPerInch;
    return QStringLiteral(" %1: %2 mm").arg(axis, QLocale().toString(mm, 'f', 2));
}

}  // namespace

// The picture has no size or content yet; LayoutFrame and then Redraw must follow. The selection
// frame is created after the picture, because Qt stacks later siblings on top.
TEditFrame::TEditFrame(DesignerContext& context, TEditState& state, EditFrameHost& host,
                       QWidget* parent)
    : QFrame(parent), context_(context), state_(state), host_(host), painter_(context) {
    setObjectName(QStringLiteral("EditFrame"));
    setFrameShape(QFrame::NoFrame);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 251, 240));  // cream
    setPalette(p);
    setAutoFillBackground(true);
    buildStrips();
    Image1 = new TDesignPicture(this);
    Image1->move(kStrip, kStrip);
    focus_ = new TFocusArea(context.itemDat(), context.metrics(), this);
    connect(Image1, &TDesignPicture::pressed, this, &TEditFrame::MousePress);
    connect(Image1, &TDesignPicture::moved, this, &TEditFrame::MouseMove);
    connect(Image1, &TDesignPicture::released, this, &TEditFrame::MouseRelease);
    connect(Image1, &TDesignPicture::doubleClicked, this, &TEditFrame::DoubleClick);
    connect(Image1, &TDesignPicture::focusLost, this, &TEditFrame::FocusLost);
}

void TEditFrame::buildStrips() {
    // Both name tables are indexed by TRulertype and must keep its order: top, left, bottom,
    // right.
    static const char* const names[4] = {"PTop", "PLeft", "PBottom", "PRight"};
    static const char* const rulerNames[4] = {"RulerTop", "RulerLeft", "RulerBottom", "RulerRight"};
    for (int t = rTop; t <= rRight; ++t) {
        auto* strip = new QWidget(this);
        strip->setObjectName(QString::fromLatin1(names[t]));
        auto* ruler = new TEdRuler(context_.pageDat(), context_.metrics(), strip);
        ruler->setObjectName(QString::fromLatin1(rulerNames[t]));
        ruler->setRType(static_cast<TRulertype>(t));
        strips_[t] = strip;
        rulers_[t] = ruler;
    }
}

void TEditFrame::LayoutFrame() {
    focus_->HideFrame();
    const DesignMetrics& m = context_.metrics();
    const tPageDat& page = context_.pageDat();
    // A 100 mm wide page at zoom 2 and 96 pixels per inch gives 755.9, rounded to 756 pixels; with
    // both strips the frame is 796 wide.
    const int w = static_cast<int>(roundHalfEven(page.widthInch() * m.DesignZoom * m.DesignDpiX));
    const int h = static_cast<int>(roundHalfEven(page.heightInch() * m.DesignZoom * m.DesignDpiY));
    const int W = w + 2 * kStrip, H = h + 2 * kStrip;
    resize(W, H);
    strips_[rTop]->setGeometry(0, 0, W, kStrip);
    strips_[rBottom]->setGeometry(0, H - kStrip, W, kStrip);
    strips_[rLeft]->setGeometry(0, 0, kStrip, H);
    strips_[rRight]->setGeometry(W - kStrip, 0, kStrip, H);
    // Each ruler is inset by the strip thickness, so that its zero point lies on the picture's
    // edge and not on the frame's.
    for (TRulertype t : {rTop, rBottom})
        rulers_[t]->setGeometry(kStrip, 0, w, kStrip);
    for (TRulertype t : {rLeft, rRight})
        rulers_[t]->setGeometry(0, kStrip, kStrip, h);
    Image1->resetImage(QSize(w, h), m.DesignDpiX, m.DesignDpiY);
}

void TEditFrame::Redraw() {
    {
        // The inner block ends this QPainter before the widget is asked to repaint from the same
        // image.
        QPainter canvas(&Image1->image());
        painter_.Setup(canvas, context_.metrics().DesignZoom);
        painter_.CutMarks = false;
        painter_.Started = false;
        painter_.ClearPage();
        context_.dataConnect().GetFirst();
        painter_.DrawLabel(0, 0);
        // painter_ outlives the local QPainter, so its pointer is cleared before it would dangle.
        painter_.Canvas = nullptr;
    }
    Image1->update();
}

// Changes tItemDat only; the caller must still append or replace the record. 10 pixels at 192 per
// inch become 0.0521 inch.
void TEditFrame::SetElementPos(QPoint at) {
    const DesignMetrics& m = context_.metrics();
    tItemDat& item = context_.itemDat();
    item.setPosxInch(at.x() / (m.DesignDpiX * m.DesignZoom));
    item.setPosyInch(at.y() / (m.DesignDpiY * m.DesignZoom));
}

void TEditFrame::ShowCoords(QPoint at) {
    const DesignMetrics& m = context_.metrics();
    host_.setPanelText(1, millimetres(QStringLiteral("X"), at.x(), m.DesignDpiX * m.DesignZoom));
    host_.setPanelText(2, millimetres(QStringLiteral("Y"), at.y(), m.DesignDpiY * m.DesignZoom));
}

void TEditFrame::clearCoords() {
    host_.setPanelText(1, {});
    host_.setPanelText(2, {});
}

// Modified is only ever set here, never cleared, even when the change log is empty.
void TEditFrame::AfterEdit() {
    TDataServer& store = context_.dataServer();
    host_.setUndoEnabled(store.HasChanges());
    if (store.HasChanges()) store.Modified = true;
}

// tItemDat must already describe the new element, including its action, because the next press of
// any mouse button places it.
void TEditFrame::StartPlacing() {
    focus_->HideFrame();
    state_ = esPlacing;
    Image1->setCursor(Qt::DragMoveCursor);
}

void TEditFrame::ResetState() {
    focus_->HideFrame();
    state_ = esIdle;
    selectedRow_ = -1;
    Image1->unsetCursor();
}

void TEditFrame::PlaceElement(QPoint at) {
    press_ = at;
    focus_->HideFrame();
    tItemDat& item = context_.itemDat();
    TDataServer& store = context_.dataServer();
    if (item.action >= acStaticText && item.action <= acPicture) {
        // Committing first makes the append a separate undo step, so an undo takes back the new
        // element and nothing older.
        store.CommitChanges();
        SetElementPos(at);
        if (store.AppendItem()) {
            QPainter canvas(&Image1->image());
            painter_.Setup(canvas, context_.metrics().DesignZoom);
            // The new record is last in the drawing order, so painting it over the finished
            // picture is enough.
            painter_.DrawItem(item, 0, 0);
            painter_.Canvas = nullptr;
            Image1->update();
        }
        Image1->unsetCursor();
    }
    AfterEdit();
    // Cleared only now, because the range check, the append and the drawing above still need the
    // element's action.
    item.action = acNone;
    host_.setPanelText(3, {});
    state_ = esIdle;
}

// Keeps the row number and a copy of the record, since a row number alone would also match a
// different record that moved into that row. Must run while the selected record is the store's
// current one.
void TEditFrame::noteSelection() {
    const TemplateTable& table = context_.dataServer().ClientDataSet;
    selectedRow_ = table.cursor();
    selectedRecord_ = table.rows().value(selectedRow_);
}

// The range check has to precede the row access. If row 0 is deleted and its successor moves up,
// the row number still matches but the content comparison fails.
bool TEditFrame::SelectionIsCurrent() const {
    const TemplateTable& table = context_.dataServer().ClientDataSet;
    return selectedRow_ >= 0 && table.cursor() == selectedRow_ &&
           selectedRow_ < table.recordCount() && table.rows()[selectedRow_] == selectedRecord_;
}

bool TEditFrame::selectAt(QPoint at, TEditState selectedState) {
    // ItemAt makes the element it finds the current record and loads it into tItemDat, which the
    // frame, the coordinates and noteSelection then rely on. On a miss the state stays unchanged.
    if (!context_.dataServer().ItemAt(at.x(), at.y())) return false;
    press_ = at;
    state_ = selectedState;
    focus_->ShowAt(at);
    ShowCoords(focus_->anchor());
    noteSelection();
    return true;
}

void TEditFrame::MousePress(Qt::MouseButton button, QPoint at) {
    // Ending the old selection first lets the same press go on below as an idle one and select
    // another element.
    if (state_ == esSelected || state_ == esDragging) {
        focus_->HideFrame();
        state_ = esIdle;
    }
    if (state_ == esIdle) {
        if (button != Qt::LeftButton) {
            context_.dataServer().ItemAt(at.x(), at.y());
            return;
        }
        selectAt(at, esDragging);
    } else if (state_ == esPlacing) {
        PlaceElement(at);
    }
}

void TEditFrame::MouseMove(QPoint at) {
    switch (state_) {
        case esIdle:
            clearCoords();
            break;
        case esDragging:
            focus_->DragTo(at);
            ShowCoords(focus_->anchor());
            break;
        case esPlacing:
            ShowCoords(at);
            break;
        default:
            break;
    }
}

void TEditFrame::MouseRelease(Qt::MouseButton, QPoint at) {
    if (state_ == esIdle) {
        clearCoords();
    } else if (state_ == esDragging) {
        releaseDragged(at);
    } else if (state_ == esEditPending) {
        releaseEditPending(at);
    }
}

// A plain click arrives here too; without movement it leaves the element selected and writes
// nothing.
void TEditFrame::releaseDragged(QPoint at) {
    state_ = esSelected;
    // The frame follows to the release point too, so that it shows where the element is written.
    focus_->DragTo(at);
    if (!focus_->moved()) return;
    if (!SelectionIsCurrent()) return CancelSelection();
    TDataServer& store = context_.dataServer();
    // Makes the drag an undo step of its own, separate from the changes before it.
    store.CommitChanges();
    focus_->HideFrame();
    // The grab offset is subtracted so the element does not jump to the pointer: grabbed at (5, 5)
    // and released at (15, 5), it lands at (10, 0).
    SetElementPos(at - focus_->grabOffset());
    store.ReplaceItem();
    noteSelection();
    Redraw();
    AfterEdit();
    focus_->ShowFrame();
    AfterEdit();
}

// Idle is set first, so a selection that is no longer current simply ends. There is no commit
// here, so the edit shares an undo step with nudges that follow it.
void TEditFrame::releaseEditPending(QPoint at) {
    state_ = esIdle;
    focus_->HideFrame();
    if (!SelectionIsCurrent()) return;
    TDataServer& store = context_.dataServer();
    if (!host_.EditElement(context_.itemDat().action)) {
        focus_->ShowFrame();
        state_ = esSelected;
        return;
    }
    store.ReplaceItem();
    if (store.HasChanges()) store.Modified = true;
    Redraw();
    // The edited element stays selected, now last in the drawing order.
    noteSelection();
    state_ = esSelected;
    focus_->ShowAt(at);
    ShowCoords(focus_->anchor());
}

// The first click of the pair has already selected the element. The dialog waits for the closing
// release.
void TEditFrame::DoubleClick() {
    if (state_ == esSelected) state_ = esEditPending;
}

void TEditFrame::FocusLost() {
    clearCoords();
}

void TEditFrame::CancelSelection() {
    state_ = esIdle;
    focus_->HideFrame();
}

void TEditFrame::NudgeSelected(Nudge direction) {
    if (state_ != esSelected) return;
    if (!SelectionIsCurrent()) return CancelSelection();
    // Indexed by Nudge, so the order must stay up, down, left, right. One step is one screen
    // pixel, hence a shorter distance on the label at a higher zoom.
    static const QPoint steps[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    const QPoint before = focus_->anchor();
    focus_->HideFrame();
    SetElementPos(before + steps[static_cast<int>(direction)]);
    ShowCoords(before);
    context_.dataServer().ReplaceItem();
    noteSelection();
    Redraw();
    AfterEdit();
    focus_->ShowAt(before);
    AfterEdit();
}

void TEditFrame::EraseSelected() {
    if (state_ != esSelected) return;
    if (!SelectionIsCurrent()) return CancelSelection();
    // DeleteItem removes the store's current record, which is why the selection check above must
    // come first.
    context_.dataServer().DeleteItem();
    focus_->HideFrame();
    state_ = esIdle;
    selectedRow_ = -1;
    Redraw();
    AfterEdit();
}

}  // namespace plenvo
