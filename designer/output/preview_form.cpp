#include "preview_form.h"

#include <QApplication>
#include <QBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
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
const double kStep = std::sqrt(2.0);

int pixels(double inch, int dpi, double zoom) {
    return static_cast<int>(roundHalfEven(inch * dpi * zoom));
}

// The label (from 1) whose extent along one axis holds `at`, or 0: a label spans the open range
// (left, right); gaps, edges and whatever lies beyond the last label belong to none.
int labelAt(int at, double size, double gap, int count, int dpi, double zoom) {
    for (int c = 1; c <= count; ++c) {
        const int left = pixels((size + gap) * (c - 1), dpi, zoom);
        const int right = left + pixels(size, dpi, zoom);
        if (left < at && at < right) return c;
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
    for (QToolButton* b : {ButExit, ButPrint, ButZoomIn, ButZoomOut})
        bar->addWidget(b);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    Image1 = new TPreviewImage;
    Image1->setObjectName(QStringLiteral("Image1"));
    ScrollBox1->setWidget(Image1);
    layout->addWidget(ScrollBox1, 1);
    Image1->installEventFilter(this);

    connect(ButExit, &QToolButton::clicked, this, &QDialog::close);
    connect(ButPrint, &QToolButton::clicked, this, &TPreviewForm::Print);
    connect(ButZoomIn, &QToolButton::clicked, this, &TPreviewForm::ZoomIn);
    connect(ButZoomOut, &QToolButton::clicked, this, &TPreviewForm::ZoomOut);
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
    Zoom = 1.0;
    imageSize();
    while (ImageWidth > kFitWidth || ImageHeight > kFitHeight) {
        Zoom /= kStep;
        imageSize();
    }
}

void TPreviewForm::Activate() {
    const tPageDat& page = context_.pageDat();
    SheetWidth = unitsToInch(page.blockWidth());
    SheetHeight = unitsToInch(page.blockHeight());
    DpiX = logicalDpiX();
    DpiY = logicalDpiY();
    fitZoom();
    // The frame around the image stays as it is; the image area becomes the sheet's size.
    resize(size() + QSize(ImageWidth, ImageHeight) - Image1->size());
    ButZoomIn->setEnabled(true);
    painter_.ClearSkipMarks();
    context_.dataConnect().Connect();
    Render();
}

void TPreviewForm::Render() {
    const tPageDat& page = context_.pageDat();
    painter_.Started = false;
    painter_.CutMarks = page.flags & flag::kLayoutCutPreview;
    QImage bitmap(Image1->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    bitmap.setDotsPerMeterX(static_cast<int>(std::lround(DpiX / 0.0254)));
    bitmap.setDotsPerMeterY(static_cast<int>(std::lround(DpiY / 0.0254)));
    bitmap.fill(Qt::white);
    {
        QPainter canvas(&bitmap);
        painter_.Setup(canvas, Zoom);
        painter_.OffsetX = page.lmarginInch();
        painter_.OffsetY = page.tmarginInch();
        painter_.DrawPage();
        painter_.Canvas = nullptr;
    }
    Image1->setBitmap(bitmap);
}

void TPreviewForm::ZoomIn() {
    const tPageDat& page = context_.pageDat();
    if (pixels(page.widthInch(), DpiX, Zoom) > Image1->width() &&
        pixels(page.heightInch(), DpiY, Zoom) > Image1->height()) {
        ButZoomIn->setEnabled(false);
        return;
    }
    ButZoomOut->setEnabled(true);
    Zoom *= kStep;
    Render();
}

void TPreviewForm::ZoomOut() {
    if (pixels(SheetWidth, DpiX, Zoom) < Image1->width() &&
        pixels(SheetHeight, DpiY, Zoom) < Image1->height()) {
        ButZoomOut->setEnabled(false);
        return;
    }
    ButZoomIn->setEnabled(true);
    Zoom /= kStep;
    Render();
}

void TPreviewForm::Print() {
    if (painter_.AllPositionsSkipped()) return;
    printer_.PrintLabels();
    if (activationHeld_ && isActiveWindow()) {
        activationHeld_ = false;
        Activate();
    }
    activationHeld_ = false;
}

bool TPreviewForm::PositionAt(const QPoint& pixel, int& column, int& row) const {
    const tPageDat& page = context_.pageDat();
    column = labelAt(pixel.x(), page.widthInch(), page.hgapInch(), page.across, DpiX, Zoom);
    row = labelAt(pixel.y(), page.heightInch(), page.vgapInch(), page.down, DpiY, Zoom);
    return column > 0 && row > 0;
}

void TPreviewForm::imagePressed(const QMouseEvent& press) {
    if (press.button() != Qt::LeftButton || !(press.modifiers() & Qt::ControlModifier)) return;
    int column = 0, row = 0;
    if (!PositionAt(press.position().toPoint(), column, row)) return;
    context_.skipMarks().toggle(column, row);
    QApplication::beep();
    Render();
}

bool TPreviewForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        imagePressed(static_cast<const QMouseEvent&>(*event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace plenvo
