/*
 * Builds the top-level window around a list of output lines and repaints an optional picture
 * behind it. Options arrive through applyOptions, which the constructor calls too;
 * showAsConfigured then shows the window as they say. Close, state and activation events are
 * passed to callbacks, and an unset callback leaves Qt's normal behaviour in place.
 */
#include "runner/ui/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace portiva {

PortivaMainWindow::PortivaMainWindow(const MainWindowOptions& options, QWidget* parent)
    : QMainWindow(parent), output_(new QListWidget) {
    setObjectName(QStringLiteral("PORTIVA"));
    setWindowTitle(QStringLiteral("PORTIVA"));
    setFixedSize(kWidth, kHeight);
    applyOptions(options);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    output_->setObjectName(QStringLiteral("lstOutput"));
    output_->setFrameShape(QFrame::NoFrame);
    output_->setAttribute(Qt::WA_TranslucentBackground);
    output_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    output_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(output_);
    setCentralWidget(central);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // rect().center() is half the window, (249, 164) for 499 x 330, so a screen centre of
        // (959, 539) puts the top left corner at (710, 375).
        move(screen->availableGeometry().center() - rect().center());
    }
}

void PortivaMainWindow::applyOptions(const MainWindowOptions& options) {
    options_ = options;
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (options_.allowMaximize) flags |= Qt::WindowMaximizeButtonHint;
    // setWindowFlags hides a window that is already visible, so showAsConfigured has to follow
    // when options change later.
    setWindowFlags(flags);
    // Cleared first, so that no earlier picture survives options that are minimised or name no
    // icon.
    background_ = QPixmap();
    if (!options_.iconFile.isEmpty()) {
        setWindowIcon(QIcon(options_.iconFile));
        if (!options_.minimized) background_ = QPixmap(options_.iconFile);
    }
    update();
}

void PortivaMainWindow::appendLine(const QString& text) {
    output_->addItem(text);
    output_->scrollToBottom();
}

void PortivaMainWindow::showAsConfigured() {
    if (options_.minimized) {
        showMinimized();
        lower();
    } else {
        showNormal();
    }
}

void PortivaMainWindow::closeEvent(QCloseEvent* event) {
    if (onClose && !onClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

void PortivaMainWindow::changeEvent(QEvent* event) {
    // This runs on every state change, so onMinimize also gets false when the window is maximised.
    if (event->type() == QEvent::WindowStateChange && onMinimize) {
        onMinimize(isMinimized());
    }
    if (event->type() == QEvent::ActivationChange && onFocus) onFocus(isActiveWindow());
    QMainWindow::changeEvent(event);
}

void PortivaMainWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (background_.isNull()) return;
    // The picture at its own size in the middle, under the output lines.
    QPainter p(this);
    // A 32 x 32 picture lands at (233, 149); one larger than the window gets negative offsets and
    // is cropped on both sides.
    p.drawPixmap((width() - background_.width()) / 2, (height() - background_.height()) / 2,
                 background_);
}

}  // namespace portiva
