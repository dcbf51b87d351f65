/*
 * Shows one sheet of labels at a time as an image that can be zoomed, paged and printed.
 * Activating the window reads the sheet size, picks a fitting zoom and starts again at page 1;
 * after that, paging, zooming, marking a label or enlarging the window all end in Render, which
 * draws the current page into a new bitmap. Page, zoom and image size are shared by these methods.
 * An activation that arrives while a print run is busy is held back until the run has ended.
 */
#include "preview_form.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "designer/model/designer_context.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "lab_printer.h"
#include "preview_icons.h"

namespace plenvo {
namespace {

constexpr int kFitWidth = 700;
constexpr int kFitHeight = 550;
constexpr int kMostSheets = 9999;  // the print run's "all"
// Two steps double or halve the scale.
const double kStep = std::sqrt(2.0);

int pixels(double inch, int dpi, double zoom) {
    // Uses the shared rounding: 1 inch at 96 dpi and a zoom of 0.7071 is 67.88, so 68 pixels.
    return static_cast<int>(roundHalfEven(inch * dpi * zoom));
}

// The label (from 1) whose extent along one axis holds `at`, or 0: a label spans the open range
// (left, right); gaps, edges and whatever lies beyond the last label belong to none.
int labelAt(int at, double size, double gap, int count, int dpi, double zoom) {
    // With size 1, gap 0.1, 96 dpi and zoom 1, label 1 spans 0 to 96 and label 2 spans 106 to 202.
    // Pixel 150 gives 2; pixel 100 lies in the gap and gives 0.
    for (int c = 1; c <= count; ++c) {
        const int left = pixels((size + gap) * (c - 1), dpi, zoom);
        const int right = left + pixels(size, dpi, zoom);
        if (left < at && at < right) return c;
        // Labels run in ascending order, so once a right edge reaches the point no later label can
        // hold it.
        if (right >= at) return 0;
    }
    return 0;
}

}  // namespace

void TPreviewImage::setBitmap(const QImage& bitmap) {
    bitmap_ = bitmap;
    update();
}

void TPreviewImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Covers whatever part of the widget the bitmap does not fill.
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, bitmap_);
}

TPreviewForm::TPreviewForm(DesignerContext& context, TLabPrinter& printer, QWidget* parent)
    : QDialog(parent), context_(context), printer_(printer), painter_(context) {
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Vorschau"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(bar);
    ButExit = addButton("ButExit", QStringLiteral("Schließen"), previewIcon(PreviewIcon::Close));
    ButPrint = addButton("ButPrint", QStringLiteral("Drucken"), previewIcon(PreviewIcon::Print));
    ButZoomIn =
        addButton("ButZoomIn", QStringLiteral("Vergrößern"), previewIcon(PreviewIcon::ZoomIn));
    ButZoomOut =
        addButton("ButZoomOut", QStringLiteral("Verkleinern"), previewIcon(PreviewIcon::ZoomOut));
    ButPrevPage = addButton("ButPrevPage", QStringLiteral("Vorherige Seite"),
                            previewIcon(PreviewIcon::PreviousPage));
    ButNextPage = addButton("ButNextPage", QStringLiteral("Nächste Seite"),
                            previewIcon(PreviewIcon::NextPage));
    PageLabel = new QLabel(this);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    PageLabel->setContentsMargins(6, 0, 6, 0);
    for (QToolButton* b : {ButExit, ButPrint, ButZoomIn, ButZoomOut, ButPrevPage, ButNextPage})
        bar->addWidget(b);
    bar->addWidget(PageLabel);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The image is as large as the sheet at the zoom (at least the visible area); larger, it
    // scrolls.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    Image1 = new TPreviewImage;
    Image1->setObjectName(QStringLiteral("Image1"));
    // The scroll area takes ownership of the image, which was created without a parent.
    ScrollBox1->setWidget(Image1);
    layout->addWidget(ScrollBox1, 1);
    // Clicks on the image and size changes of the visible area both arrive in eventFilter.
    Image1->installEventFilter(this);
    ScrollBox1->viewport()->installEventFilter(this);

    connect(ButExit, &QToolButton::clicked, this, &QDialog::close);
    connect(ButPrint, &QToolButton::clicked, this, &TPreviewForm::Print);
    connect(ButZoomIn, &QToolButton::clicked, this, &TPreviewForm::ZoomIn);
    connect(ButZoomOut, &QToolButton::clicked, this, &TPreviewForm::ZoomOut);
    connect(ButPrevPage, &QToolButton::clicked, this, &TPreviewForm::PreviousPage);
    connect(ButNextPage, &QToolButton::clicked, this, &TPreviewForm::NextPage);
    addShortcut({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                &TPreviewForm::ZoomIn);
    addShortcut({QKeySequence::ZoomOut}, &TPreviewForm::ZoomOut);
    addShortcut({QKeySequence(Qt::CTRL | Qt::Key_0)}, &TPreviewForm::FitToWindow);
    addShortcut({QKeySequence(Qt::Key_PageDown)}, &TPreviewForm::NextPage);
    addShortcut({QKeySequence(Qt::Key_PageUp)}, &TPreviewForm::PreviousPage);
}

void TPreviewForm::addShortcut(const QList<QKeySequence>& keys, void (TPreviewForm::*slot)()) {
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    // The keys work whichever child of the window has the focus.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, slot);
    // A shortcut responds only once its action has been added to a widget.
    addAction(action);
}

QToolButton* TPreviewForm::addButton(const char* name, const QString& hint, const QIcon& icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setIcon(icon);
    b->setAutoRaise(true);
    return b;
}

bool TPreviewForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // Closing the print dialog can activate this window in the middle of a run. Activate would
        // then use the record source the run is reading, so the activation is only noted and Print
        // catches up on it.
        if (printer_.busy()) {
            activationHeld_ = true;
        } else {
            Activate();
        }
    }
    return QDialog::event(event);
}

void TPreviewForm::imageSize() {
    ImageWidth = pixels(SheetWidth, DpiX, Zoom);
    ImageHeight = pixels(SheetHeight, DpiY, Zoom);
}

void TPreviewForm::fitZoom() {
    // Starts at full size and only shrinks. A sheet of 8 by 11 inches at 96 dpi is 768 by 1056
    // pixels, then 543 by 747, then 384 by 528, which fits.
    Zoom = 1.0;
    imageSize();
    while (ImageWidth > kFitWidth || ImageHeight > kFitHeight) {
        Zoom /= kStep;
        imageSize();
    }
}

void TPreviewForm::Activate() {
    const tPageDat& page = context_.pageDat();
    SheetWidth = page.blockWidthInch();
    SheetHeight = page.blockHeightInch();
    DpiX = logicalDpiX();
    DpiY = logicalDpiY();
    fitZoom();
    // The frame around the image stays as it is; the visible area becomes the sheet's size.
    activating_ = true;
    // Changes the window by the difference between image and visible area: a window of 720 by 620
    // with 700 by 560 visible and an image of 384 by 528 becomes 404 by 588. The flag around it
    // keeps the resize event from drawing before the page state is set.
    resize(size() + QSize(ImageWidth, ImageHeight) - ScrollBox1->maximumViewportSize());
    activating_ = false;
    ButZoomIn->setEnabled(true);
    painter_.ClearSkipMarks();
    context_.dataConnect().Connect();
    Page = 1;
    PageCount = 0;  // counted on the first drawing, with the paper known
    Render();
}

void TPreviewForm::Render() {
    const tPageDat& page = context_.pageDat();
    painter_.Started = false;
    painter_.CutMarks = page.flags & flag::kLayoutCutPreview;
    imageSize();
    Image1->resize(QSize(ImageWidth, ImageHeight).expandedTo(ScrollBox1->maximumViewportSize()));
    // At least one pixel each way, because a QImage without area is null and cannot be painted on.
    QImage bitmap(Image1->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // Qt scales point-sized fonts by the resolution of the image; 96 dpi becomes 3780 dots per
    // metre.
    bitmap.setDotsPerMeterX(static_cast<int>(std::lround(DpiX / 0.0254)));
    bitmap.setDotsPerMeterY(static_cast<int>(std::lround(DpiY / 0.0254)));
    bitmap.fill(Qt::white);
    {
        // The inner block ends this QPainter before the bitmap is handed on.
        QPainter canvas(&bitmap);
        painter_.Setup(canvas, Zoom);
        painter_.OffsetX = page.lmarginInch();
        painter_.OffsetY = page.tmarginInch();
        if (PageCount == 0) {
            // The first sheet is drawn before the sheets are counted, so that a host sees the
            // questions of that sheet first, as before any print.
            Page = 1;
            painter_.DrawPage();
            // Never below 1, so a source without records still shows page 1 of 1 and the clamp
            // below has a valid range.
            PageCount = std::max(1, painter_.CountSheets(kMostSheets));
        } else {
            Page = std::clamp(Page, 1, PageCount);
            // The sheets before the one shown take their records as the print run takes them.
            if (painter_.PassSheets(Page - 1)) painter_.DrawPage();
        }
        // The form's painter outlives the canvas and must not keep a pointer to it.
        painter_.Canvas = nullptr;
    }
    Image1->setBitmap(bitmap);
    showPageNumber();
}

void TPreviewForm::showPageNumber() {
    PageLabel->setText(QStringLiteral("Seite %1 von %2").arg(Page).arg(PageCount));
    ButPrevPage->setEnabled(Page > 1);
    ButNextPage->setEnabled(Page < PageCount);
}

void TPreviewForm::NextPage() {
    if (Page >= PageCount) return;
    ++Page;
    Render();
}

void TPreviewForm::PreviousPage() {
    if (Page <= 1) return;
    --Page;
    Render();
}

void TPreviewForm::FitToWindow() {
    fitZoom();
    // A new zoom puts both limits out of date, so both buttons come back; the page stays the same.
    ButZoomIn->setEnabled(true);
    ButZoomOut->setEnabled(true);
    Render();
}

void TPreviewForm::ZoomIn() {
    const tPageDat& page = context_.pageDat();
    // Against the area the image is seen in, which keeps its size while the image grows.
    const QSize seen = ScrollBox1->maximumViewportSize();
    // The limit is one label, not the sheet: zooming stops once a single label exceeds the visible
    // area in both directions. The test stands here because the shortcut gets here even when the
    // button is disabled.
    if (pixels(page.widthInch(), DpiX, Zoom) > seen.width() &&
        pixels(page.heightInch(), DpiY, Zoom) > seen.height()) {
        ButZoomIn->setEnabled(false);
        return;
    }
    ButZoomOut->setEnabled(true);
    Zoom *= kStep;
    Render();
}

void TPreviewForm::ZoomOut() {
    const QSize seen = ScrollBox1->maximumViewportSize();
    // The lower limit measures the whole sheet, which must already be smaller than the visible
    // area both ways.
    if (pixels(SheetWidth, DpiX, Zoom) < seen.width() &&
        pixels(SheetHeight, DpiY, Zoom) < seen.height()) {
        ButZoomOut->setEnabled(false);
        return;
    }
    ButZoomIn->setEnabled(true);
    Zoom /= kStep;
    Render();
}

void TPreviewForm::Print() {
    // With every position marked as skipped there is nothing to print.
    if (painter_.AllPositionsSkipped()) return;
    printer_.PrintLabels();
    // Makes up for an activation held during the run, but only if this window is still the active
    // one.
    if (activationHeld_ && isActiveWindow()) {
        activationHeld_ = false;
        Activate();
    }
    // Dropped in any case, so that an old activation cannot take effect after a later print.
    activationHeld_ = false;
}

bool TPreviewForm::PositionAt(const QPoint& pixel, int& column, int& row) const {
    const tPageDat& page = context_.pageDat();
    column = labelAt(pixel.x(), page.widthInch(), page.hgapInch(), page.across, DpiX, Zoom);
    row = labelAt(pixel.y(), page.heightInch(), page.vgapInch(), page.down, DpiY, Zoom);
    // A 0 on either axis means the point lies on an edge, in a gap or beyond the labels.
    return column > 0 && row > 0;
}

void TPreviewForm::imagePressed(const QMouseEvent& press) {
    // Only a left click with Ctrl held marks a label; other presses do nothing.
    if (press.button() != Qt::LeftButton || !(press.modifiers() & Qt::ControlModifier)) return;
    int column = 0, row = 0;
    if (!PositionAt(press.position().toPoint(), column, row)) return;
    // The marks live in the context, so a print started from here leaves the same positions empty.
    context_.skipMarks().toggle(column, row);
    QApplication::beep();
    Render();
}

bool TPreviewForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        imagePressed(static_cast<const QMouseEvent&>(*event));
        // Every press on the image ends here, whether or not it marked a label.
        return true;
    }
    // A larger window shows more of the sheet: drawn again when the image must grow.
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize && !activating_ &&
        isVisible() && SheetWidth > 0 &&
        Image1->size() !=
            QSize(ImageWidth, ImageHeight).expandedTo(ScrollBox1->maximumViewportSize())) {
        // Render brings the image to exactly the size compared above, so the next resize event
        // finds no difference and the drawing does not repeat itself.
        Render();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace plenvo
