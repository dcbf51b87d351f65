/*
 * Places and draws a frame over an element and lets it follow the pointer. The anchor is the
 * element's position in picture pixels; size and orientation decide to which sides of it the box
 * extends. ShowAt must come before DragTo, since it fixes the size, orientation and grab offset
 * that dragging relies on.
 */
#include "focus_area.h"

#include <QPainter>

#include "designer/model/design_metrics.h"
#include "designer/model/item_dat.h"
#include "designer/model/units.h"

namespace plenvo {

// The orientation picks the corner that the anchor holds: 0 top-left, 1 bottom-left, 2
// bottom-right, 3 top-right. Anchor (100, 50), size 40 x 20 and orientation 2 give a box from (61,
// 31); the + 1 keeps column 100 and row 50 inside.
QRect frameRect(QPoint a, QSize s, int orient) {
    const bool fromBottom = orient == 1 || orient == 2;
    const bool fromRight = orient == 2 || orient == 3;
    const int left = fromRight ? a.x() - s.width() + 1 : a.x();
    const int top = fromBottom ? a.y() - s.height() + 1 : a.y();
    return {left, top, s.width(), s.height()};
}

TFocusArea::TFocusArea(const tItemDat& item, const DesignMetrics& metrics, QWidget* parent)
    : QWidget(parent), item_(item), metrics_(metrics) {
    setObjectName(QStringLiteral("FocusArea"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnabled(false);
    setGeometry(1, 1, 1, 1);
    hide();
}

void TFocusArea::ShowAt(QPoint pointer) {
    moved_ = false;
    const double zx = metrics_.DesignDpiX * metrics_.DesignZoom;
    const double zy = metrics_.DesignDpiY * metrics_.DesignZoom;
    auto px = [](double inch, double scale) {
        return static_cast<int>(roundHalfEven(inch * scale));
    };
    elementAnchor_ = {px(item_.posxInch(), zx), px(item_.posyInch(), zy)};
    size_ = {px(item_.sizexInch(), zx), px(item_.sizeyInch(), zy)};
    anchor_ = elementAnchor_;
    orient_ = item_.orient;
    place();
    grab_ = pointer - anchor_;
    show();
    raise();
    active_ = true;
}

void TFocusArea::DragTo(QPoint pointer) {
    if (!active_) return;
    const QPoint next = pointer - grab_;
    if (next == anchor_) return;
    anchor_ = next;
    place();
    moved_ = true;
}

void TFocusArea::HideFrame() {
    if (!active_) return;
    active_ = false;
    hide();
}

void TFocusArea::ShowFrame() {
    active_ = true;
    show();
    raise();
}

void TFocusArea::place() {
    const QRect r = frameRect(anchor_, size_, orient_);
    setGeometry(r.translated(kPictureOffset, kPictureOffset));
}

void TFocusArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the given width and height, hence the - 1.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

}  // namespace plenvo
