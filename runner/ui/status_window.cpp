/*
 * Shows short messages in a small always-on-top window at the upper right of the primary screen.
 * Each showMessage replaces the text, fits the size and restarts the single-shot timer that hides
 * the window; a key press hides it sooner. Hiding keeps the object ready for reuse.
 */
#include "runner/ui/status_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace portiva {

StatusWindow::StatusWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      label_(new QLabel(this)) {
    setObjectName(QStringLiteral("StatusWindow"));
    label_->setObjectName(QStringLiteral("lblStatus"));
    label_->setWordWrap(true);
    label_->setMargin(8);
    setStyleSheet(QStringLiteral("background: #ffffe1; border: 1px solid #808080;"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
}

void StatusWindow::showMessage(const QString& text, double timeoutSeconds) {
    label_->setText(text);
    // The width is fixed first, so that adjustSize fits the height to the wrapped text.
    setFixedWidth(320);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Leaves an 8-pixel margin: with a right edge of 1919 and a width of 320, x is 1591.
        move(area.right() - width() - 8, area.top() + 8);
    }
    show();
    raise();
    // Without this, the timer of an earlier message could hide a new one that has no time-out.
    timer_.stop();
    // 1.5 seconds become 1500 ms; zero or less leaves the message up until it is hidden otherwise.
    if (timeoutSeconds > 0) timer_.start(int(timeoutSeconds * 1000));
}

void StatusWindow::keyPressEvent(QKeyEvent*) {
    hide();
}

}  // namespace portiva
