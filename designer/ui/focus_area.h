// The selection frame `TFocusArea`: a one-pixel black rectangle over the selected element's box.
//
// A child of the design surface frame, in whose coordinates the label picture's (0, 0) lies at
// (20, 20). It is transparent for the mouse, so presses reach the picture underneath. `ShowAt`
// builds it over the element in `tItemDat` and notes where the pointer grabbed it; `DragTo` moves
// it with the pointer. All points are picture pixels. It borrows the element record and the design
// metrics from the designer's context; the surface owns it through Qt's parent ownership.
// GUI thread only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace plenvo {

class tItemDat;
struct DesignMetrics;

// The picture pixels an element box covers for anchor, size and orientation, anchor included.
QRect frameRect(QPoint anchor, QSize size, int orient);

class TFocusArea : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPictureOffset = 20;

    TFocusArea(const tItemDat& item, const DesignMetrics& metrics, QWidget* parent);

    void ShowAt(QPoint pointer);
    void DragTo(QPoint pointer);
    void HideFrame();
    void ShowFrame();

    bool active() const { return active_; }
    QPoint elementAnchor() const { return elementAnchor_; }
    QPoint anchor() const { return anchor_; }
    QSize frameSize() const { return size_; }
    QPoint grabOffset() const { return grab_; }
    bool moved() const { return moved_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void place();

    const tItemDat& item_;
    const DesignMetrics& metrics_;
    bool active_ = false;
    QPoint elementAnchor_, anchor_, grab_;
    QSize size_;
    int orient_ = 0;  // the element's orientation, taken when shown
    bool moved_ = false;
};

}  // namespace plenvo
