/*
 * Shows an image that others draw into and passes mouse and focus events on as signals, with mouse
 * tracking on so that moves arrive without a button held.
 */
#include "design_picture.h"

#include <QMouseEvent>
#include <QPainter>

namespace plenvo {
namespace {

int dotsPerMeter(int dpi) {
    // Qt stores image resolution in whole dots per metre: 96 dpi becomes 3780, which rounds back
    // to 96.
    return qRound(dpi / 0.0254);
}

}  // namespace

TDesignPicture::TDesignPicture(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image1"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void TDesignPicture::resetImage(QSize size, int dpiX, int dpiY) {
    // At least one pixel each way, since a zero size would give a null image that cannot be
    // painted on.
    image_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.setDotsPerMeterX(dotsPerMeter(dpiX));
    image_.setDotsPerMeterY(dotsPerMeter(dpiY));
    image_.fill(Qt::white);
    resize(size);
    update();
}

void TDesignPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void TDesignPicture::mousePressEvent(QMouseEvent* event) {
    if (event->flags() & Qt::MouseEventCreatedDoubleClick) return;
    emit pressed(event->button(), event->position().toPoint());
}

void TDesignPicture::mouseMoveEvent(QMouseEvent* event) {
    emit moved(event->position().toPoint());
}

void TDesignPicture::mouseReleaseEvent(QMouseEvent* event) {
    emit released(event->button(), event->position().toPoint());
}

void TDesignPicture::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClicked(event->position().toPoint());
}

void TDesignPicture::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    emit focusLost();
}

}  // namespace plenvo
