// The design surface `TEditFrame`: one template's label drawn at the design zoom, with a ruler
// along each edge and the selection frame over the selected element.
//
// It turns mouse actions on the picture into store operations (place a new element, select, drag,
// edit on double-click) and carries out the keyboard commands the main window forwards (cancel,
// nudge, erase). Every change goes through the template store and is followed by a full redraw,
// except that a newly placed element is drawn alone. Commit points of the change log: just before
// a new element is appended and just before a dragged element is written back.
//
// The surface remembers which record it selected. Drawing (a redraw, a preview, a print) leaves
// the store's current record and tItemDat alone; what else moves the current record (the list
// view, an undo) makes the surface drop the selection before it changes anything, so that a
// keyboard command never changes an element other than the one the user selected.
//
// The main window creates one surface per shown template and owns it (Qt parent ownership); the
// surface borrows the designer's context, the interaction state and its host, which outlive it.
// Its strips, rulers, picture, selection frame and painter live and die with it. GUI thread only.
#pragma once

#include <QFrame>
#include <array>

#include "designer/model/template_table.h"
#include "designer/render/painter.h"
#include "ed_ruler.h"
#include "edit_state.h"

namespace plenvo {

class DesignerContext;
class TDesignPicture;
class TFocusArea;

// What the surface needs from its main window.
class EditFrameHost {
  public:
    virtual ~EditFrameHost() = default;
    // Opens the dialog of the element kind for tItemDat in edit mode; true when confirmed.
    virtual bool EditElement(int kind) = 0;
    // Status bar panels 1 to 3.
    virtual void setPanelText(int panel, const QString& text) = 0;
    // The undo menu item and button.
    virtual void setUndoEnabled(bool on) = 0;
};

enum class Nudge { Up, Down, Left, Right };

class TEditFrame : public QFrame {
    Q_OBJECT
  public:
    TEditFrame(DesignerContext& context, TEditState& state, EditFrameHost& host,
               QWidget* parent = nullptr);

    void LayoutFrame();
    void Redraw();
    void StartPlacing();
    void EraseSelected();
    void CancelSelection();
    void NudgeSelected(Nudge direction);
    // Back to idle from any state: frame hidden, default cursor (undo, new template).
    void ResetState();
    // True while the store's current record is the selected element as it was selected.
    bool SelectionIsCurrent() const;

    TDesignPicture* picture() const { return Image1; }
    TFocusArea* focusArea() const { return focus_; }
    TEdRuler* ruler(TRulertype type) const { return rulers_[type]; }

    // Mouse events on the picture, in picture pixels.
    void MousePress(Qt::MouseButton button, QPoint at);
    void MouseMove(QPoint at);
    void MouseRelease(Qt::MouseButton button, QPoint at);
    void DoubleClick();
    void FocusLost();

  private:
    void buildStrips();
    void SetElementPos(QPoint at);
    void PlaceElement(QPoint at);
    void ShowCoords(QPoint at);
    void AfterEdit();
    void clearCoords();
    // Selects the element under the point, if any: frame shown, coordinates, state.
    bool selectAt(QPoint at, TEditState selectedState);
    void noteSelection();
    void releaseDragged(QPoint at);
    void releaseEditPending(QPoint at);

    DesignerContext& context_;
    TEditState& state_;
    EditFrameHost& host_;
    tPainter painter_;
    std::array<QWidget*, 4> strips_{};
    std::array<TEdRuler*, 4> rulers_{};
    TDesignPicture* Image1;
    TFocusArea* focus_;
    QPoint press_;
    int selectedRow_ = -1;
    Row selectedRecord_;
};

}  // namespace plenvo
