// The preview window `TPreviewForm` (caption "Vorschau"): the sheets of labels as they will be
// printed, filled with the records of the record source, at a zoom that fits the screen.
//
// Every time the window becomes active (its opening, and the return to it from a dialog opened
// over it) it fits the zoom to 700 × 550 pixels in steps of √2, sizes itself so that the image
// shows the labels' area at that zoom, clears the skip marks, prepares the record source, counts
// the sheets of the run and draws the first sheet without its margins, labels from the image's
// top-left corner. Positions that do not lie on the current printer's paper stay empty and take
// no record, as on paper. The tool bar zooms in and out by √2 (Ctrl+Plus, Ctrl+Minus; Ctrl+0 fits
// again): the image grows and shrinks with the sheet and `ScrollBox1` scrolls it; steps through
// the sheets of the run ("Seite n von m"; Page Up, Page Down), each drawn with the records the
// print run gives it; prints through the print run unless every position is marked; and closes.
// A resized window is drawn again to fill its new area. A left click with Ctrl held on a label
// marks or unmarks that position on every sheet (it stays empty and takes no record), with a
// short sound.
//
// Activation while a print run is under way (the new-page prompts and the print dialog return to
// this window) is held back until the run has ended, so the marks of the run hold for its every
// sheet. The form owns its painter and controls (Qt parent ownership); it borrows the designer's
// context and the print run. One per process, created once and reused. GUI thread only.
#pragma once

#include <QDialog>
#include <QImage>

#include "designer/render/painter.h"

class QLabel;
class QScrollArea;
class QToolButton;

namespace plenvo {

class DesignerContext;
class TLabPrinter;

// The image control of the preview: shows its bitmap from the top-left corner, white elsewhere.
class TPreviewImage : public QWidget {
  public:
    using QWidget::QWidget;
    void setBitmap(const QImage& bitmap);
    const QImage& bitmap() const { return bitmap_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage bitmap_;
};

class TPreviewForm : public QDialog {
    Q_OBJECT
  public:
    TPreviewForm(DesignerContext& context, TLabPrinter& printer, QWidget* parent = nullptr);

    QToolButton* ButExit;
    QToolButton* ButPrint;
    QToolButton* ButZoomIn;
    QToolButton* ButZoomOut;
    QToolButton* ButPrevPage;
    QToolButton* ButNextPage;
    QLabel* PageLabel;  // "Seite n von m"
    QScrollArea* ScrollBox1;
    TPreviewImage* Image1;

    double SheetWidth = 0, SheetHeight = 0;  // inches
    int ImageWidth = 0, ImageHeight = 0;     // pixels wanted at the current zoom
    int DpiX = 96, DpiY = 96;
    double Zoom = 1.0;
    int Page = 1, PageCount = 1;  // the sheet shown and the sheets of the run

    // What activation does; public for the program's start-up and for tests.
    void Activate();
    void Render();
    void ZoomIn();
    void ZoomOut();
    void FitToWindow();
    void NextPage();
    void PreviousPage();
    void Print();
    // The label position under an image pixel; false on a gap, an edge or beyond the labels.
    bool PositionAt(const QPoint& pixel, int& column, int& row) const;

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QToolButton* addButton(const char* name, const QString& hint, const QIcon& icon);
    void fitZoom();
    void imageSize();
    void imagePressed(const QMouseEvent& press);
    void addShortcut(const QList<QKeySequence>& keys, void (TPreviewForm::*slot)());
    void showPageNumber();

    DesignerContext& context_;
    TLabPrinter& printer_;
    tPainter painter_;
    bool activationHeld_ = false;
    bool activating_ = false;  // the window is being sized by activation: no redraw on resize
};

}  // namespace plenvo
