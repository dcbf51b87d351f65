// The label picture `Image1` of the design surface: a bitmap drawn by the painter, shown 1:1.
//
// The picture keeps its own image, whose pixels per inch are the design view's, so that the
// painter converts lengths exactly as the design metrics say. It reports every mouse event in
// picture pixels as a signal and does nothing with them itself. The second press of a
// double-click is not reported (the double-click stands in for it). Owned by the design surface
// through Qt's parent ownership. GUI thread only.
#pragma once

#include <QImage>
#include <QWidget>

namespace plenvo {

class TDesignPicture : public QWidget {
    Q_OBJECT
  public:
    explicit TDesignPicture(QWidget* parent = nullptr);

    // A white image of the given size and resolution; the widget takes the same size.
    void resetImage(QSize size, int dpiX, int dpiY);
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

  signals:
    void pressed(Qt::MouseButton button, QPoint at);
    void moved(QPoint at);
    void released(Qt::MouseButton button, QPoint at);
    void doubleClicked(QPoint at);
    void focusLost();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    QImage image_;
};

}  // namespace plenvo
