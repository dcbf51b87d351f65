/*
 * Shows the pages of a borrowed document one at a time in a modal window with paging, zoom and an
 * optional print button. Buttons, keys and the zoom box all end in showPage, setZoom or setFit,
 * which update the page number or the zoom state and then call redraw to render the current page.
 * In a fitting mode the zoom is worked out again at each redraw, and the event filter triggers one
 * whenever the viewport changes size.
 */
#include "runner/report/output/report_preview.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace portiva::report {

namespace {

// The zoom list: two fitting modes, then factors of the real size.
const double kFactors[] = {0.5, 0.75, 1.0, 1.5, 2.0};
// Positions in the zoom box, which must match the order in which buildToolBar adds the items: item
// 4 is kFactors[4 - 2], the factor 1.0.
constexpr int kFitPageItem = 0, kFitWidthItem = 1, kFirstFactorItem = 2;
constexpr int kDeskMargin = 12;  // grey around the page, pixels

double screenDpi(const QWidget* w) {
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

}  // namespace

ReportPreview::ReportPreview(const PreviewDocument& document, PreviewOptions options,
                             QWidget* parent)
    : QDialog(parent), document_(document), options_(std::move(options)) {
    setWindowTitle(options_.title);
    // Resizable, maximisable and closable; no minimise button, no help button; on top.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    buildToolBar(bar);
    layout->addWidget(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    canvas_ = new QLabel;
    canvas_->setAlignment(Qt::AlignCenter);
    canvas_->setMargin(kDeskMargin);
    scroll_->setWidget(canvas_);
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->installEventFilter(this);
    layout->addWidget(scroll_, 1);

    if (options_.size) {
        resize(*options_.size);
    } else {
        resize(kDefaultWidth, kDefaultHeight);
    }
    // Has to come last, since it uses the tool bar's buttons, the scroll area and the canvas.
    showPage(0);
}

void ReportPreview::buildToolBar(QToolBar* bar) {
    // A tool bar folds what does not fit into its extension menu, so a narrow window keeps
    // every command.
    const auto add = [bar](const QString& text, const QString& tip, auto slot) {
        QAction* action = bar->addAction(text, slot);
        action->setToolTip(tip);
        return static_cast<QToolButton*>(bar->widgetForAction(action));
    };
    first_ = add(QStringLiteral("|<"), QStringLiteral("Erste Seite"), [this] { showPage(0); });
    previous_ =
        add(QStringLiteral("<"), QStringLiteral("Vorige Seite"), [this] { showPage(page_ - 1); });
    pageLabel_ = new QLabel(bar);
    pageLabel_->setMinimumWidth(90);
    pageLabel_->setAlignment(Qt::AlignCenter);
    bar->addWidget(pageLabel_);
    next_ = add(QStringLiteral(">"), QStringLiteral("N\u00e4chste Seite"),
                [this] { showPage(page_ + 1); });
    last_ = add(QStringLiteral(">|"), QStringLiteral("Letzte Seite"),
                [this] { showPage(document_.pageCount() - 1); });
    zoomBox_ = new QComboBox(bar);
    zoomBox_->addItem(QStringLiteral("Ganze Seite"));
    zoomBox_->addItem(QStringLiteral("Seitenbreite"));
    for (const double f : kFactors)
        zoomBox_->addItem(QStringLiteral("%1 %").arg(std::lround(f * 100)));
    // Qt sends activated only for a choice by the user, so setZoom and setFit can set the box's
    // index without ending up here again.
    connect(zoomBox_, &QComboBox::activated, this, &ReportPreview::zoomChosen);
    bar->addWidget(zoomBox_);
    auto* gap = new QWidget(bar);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(gap);
    if (options_.printButton && options_.print) {
        print_ = add(QStringLiteral("Drucken\u2026"), QStringLiteral("Drucken"),
                     [this] { options_.print(this); });
    }
    add(QStringLiteral("Schlie\u00dfen"), QStringLiteral("Vorschau schlie\u00dfen"),
        [this] { accept(); });
}

void ReportPreview::run() {
    if (options_.size) {
        move(0, 0);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the window: on a free area of 1920 x 1040 at the origin, a window of 800 x 600
        // goes to 959 - 399 = 560 and 519 - 299 = 220.
        move(screen->availableGeometry().center() - rect().center());
    }
    exec();
}

QString ReportPreview::pageLine() const {
    const int count = document_.pageCount();
    if (count == 0) return QStringLiteral("Keine Seiten");
    return QStringLiteral("Seite %1 von %2").arg(page_ + 1).arg(count);
}

// Takes any index and clamps it, so callers may pass page_ - 1 on the first page or page_ + 1 on
// the last. The inner max keeps the upper bound at 0 for an empty document, where page_ stays 0
// and all four paging buttons are disabled.
void ReportPreview::showPage(int index) {
    const int count = document_.pageCount();
    page_ = std::clamp(index, 0, std::max(count - 1, 0));
    first_->setEnabled(page_ > 0);
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < count);
    last_->setEnabled(page_ + 1 < count);
    pageLabel_->setText(pageLine());
    redraw();
    scroll_->verticalScrollBar()->setValue(0);
}

void ReportPreview::setZoom(double factor) {
    fit_ = Fit::None;
    zoom_ = std::clamp(factor, 0.1, 8.0);
    // The exact comparison of doubles works because the box and stepZoom pass values straight from
    // kFactors. Another factor is applied but leaves the box as it is.
    const auto* it = std::find(std::begin(kFactors), std::end(kFactors), zoom_);
    if (it != std::end(kFactors)) {
        zoomBox_->setCurrentIndex(kFirstFactorItem + static_cast<int>(it - std::begin(kFactors)));
    }
    redraw();
}

void ReportPreview::setFit(Fit fit) {
    fit_ = fit;
    if (fit == Fit::Page) zoomBox_->setCurrentIndex(kFitPageItem);
    if (fit == Fit::Width) zoomBox_->setCurrentIndex(kFitWidthItem);
    redraw();
}

void ReportPreview::zoomChosen(int index) {
    if (index == kFitPageItem) return setFit(Fit::Page);
    if (index == kFitWidthItem) return setFit(Fit::Width);
    setZoom(kFactors[index - kFirstFactorItem]);
}

// Moves to the next listed factor from the zoom now in effect, including one worked out by a
// fitting mode: from 0.83, up gives 1.0 and down gives 0.75. Past either end the zoom stays as it
// is, but setZoom still leaves the fitting mode.
void ReportPreview::stepZoom(int direction) {
    const double current = zoom_;
    double chosen = current;
    if (direction > 0) {
        for (const double f : kFactors)
            if (f > current + 1e-9) {
                chosen = f;
                break;
            }
    } else {
        for (auto it = std::rbegin(kFactors); it != std::rend(kFactors); ++it)
            if (*it < current - 1e-9) {
                chosen = *it;
                break;
            }
    }
    setZoom(chosen);
}

double ReportPreview::fittedZoom() const {
    const QSizeF paper = document_.paperInches();
    const double dpi = screenDpi(this);
    if (paper.width() <= 0 || paper.height() <= 0) return 1.0;
    // The canvas margin lies on both sides of the page. With 8 x 11 inch paper at 96 dpi and a
    // viewport of 792 x 552, the room is 768 x 528, so the width gives 1.0 and the height 0.5;
    // fitting the page takes 0.5, fitting the width 1.0.
    const QSize room = scroll_->viewport()->size() - QSize(2 * kDeskMargin, 2 * kDeskMargin);
    const double byWidth = room.width() / (paper.width() * dpi);
    const double byHeight = room.height() / (paper.height() * dpi);
    const double z = fit_ == Fit::Width ? byWidth : std::min(byWidth, byHeight);
    return std::clamp(z, 0.1, 8.0);
}

void ReportPreview::redraw() {
    // Stored in zoom_, so that stepZoom later starts from the size on screen.
    if (fit_ != Fit::None) zoom_ = fittedZoom();
    if (document_.pageCount() == 0) {
        shown_ = QImage();
        canvas_->setText(QStringLiteral("Keine Seiten"));
        canvas_->adjustSize();
        return;
    }
    // The page is rendered afresh at the zoomed resolution, not scaled as an image: 96 dpi at 1.5
    // asks for 144 dpi.
    shown_ = document_.page(page_, screenDpi(this) * zoom_);
    canvas_->setPixmap(QPixmap::fromImage(shown_));
    // The scroll area does not resize its widget, so the canvas must take the new image's size
    // itself for the scroll bars to fit.
    canvas_->adjustSize();
}

void ReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_PageDown:
            return showPage(page_ + 1);
        case Qt::Key_PageUp:
            return showPage(page_ - 1);
        case Qt::Key_Home:
            return showPage(0);
        case Qt::Key_End:
            return showPage(document_.pageCount() - 1);
        case Qt::Key_Plus:
            return stepZoom(1);
        case Qt::Key_Minus:
            return stepZoom(-1);
        default:
            QDialog::keyPressEvent(event);  // Escape closes
    }
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    // The desk's size decides the fitting zoom; it changes after the window's own resize once
    // the layout has placed the tool bar.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && fit_ != Fit::None) {
        redraw();
    }
    // The event is passed on, so the viewport still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

}  // namespace portiva::report
