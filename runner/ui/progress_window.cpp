/*
 * Paints a frameless progress window by hand from a title, an optional information text and a
 * ProgressBarState. The setters store values and schedule a repaint of the area concerned, while
 * setState only stores, so redrawBar or update must follow it. paintEvent always draws everything,
 * and Qt clips the result to the scheduled area.
 */
#include "runner/ui/progress_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace portiva {

namespace {
const QColor kBlue(0, 0, 255);
}

ProgressBar::ProgressBar(const QString& title, const std::optional<QString>& information,
                         QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      title_(title),
      information_(information) {
    setObjectName(QStringLiteral("ProgressBar"));
    // The height is decided here once, by whether an information text was given at construction.
    setFixedSize(360, information_ ? 150 : 120);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void ProgressBar::setTitle(const QString& title) {
    title_ = title;
    update();
}

void ProgressBar::setInformation(const QString& text) {
    // A window built without the information line is only 120 pixels high and has no room for text
    // at y = 115, so the call is ignored.
    if (!information_) return;
    information_ = text;
    update(0, 115, width(), 35);
}

void ProgressBar::redrawBar() {
    update(kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight);
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(kBlue, 3));
    // A 3-pixel pen reaches 1.5 pixels to each side of its path, so this inset keeps the whole
    // frame inside the window.
    p.drawRect(QRectF(1.5, 1.5, width() - 3, height() - 3));

    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(10, 10, width() - 20, 24), Qt::AlignCenter, title_);

    p.setPen(QPen(Qt::black, 1));
    // drawRect with a 1-pixel pen covers one pixel more than the given size, hence the - 1 for an
    // outline of exactly 302 x 22.
    p.drawRect(kFrameLeft, kFrameTop, kFrameWidth - 1, kFrameHeight - 1);
    // The fill starts inside the outline: a width of 300 covers x = 30 to 329 and leaves the
    // frame's columns at 29 and 330 intact.
    p.fillRect(kFrameLeft + 1, kFrameTop + 1, state_.width, kFrameHeight - 2, kBlue);

    const int tickTop = kFrameTop + kFrameHeight + 2;
    for (int x = 0; x <= ProgressBarState::kBarPixels; x += 30) {
        const bool longTick = x == 0 || x == 150 || x == 300;
        p.drawLine(kFrameLeft + 1 + x, tickTop, kFrameLeft + 1 + x, tickTop + (longTick ? 8 : 4));
    }
    font.setBold(false);
    font.setPointSize(8);
    p.setFont(font);
    const int labelTop = tickTop + 10;
    for (const auto& [x, label] : {std::pair{0, "0%"}, {150, "50%"}, {300, "100%"}}) {
        // Each label is centred in a 50-pixel box around its tick: "50%" gets x = 155 to 204,
        // around the tick at 180.
        p.drawText(QRect(kFrameLeft + 1 + x - 25, labelTop, 50, 16), Qt::AlignCenter,
                   QString::fromLatin1(label));
    }
    if (information_) {
        font.setPointSize(9);
        p.setFont(font);
        p.drawText(QRect(10, 115, width() - 20, 26), Qt::AlignCenter, *information_);
    }
}

void ProgressBar::closeEvent(QCloseEvent* event) {
    event->ignore();  // not closable by the user; Stop_ProgressBar deletes it
}

}  // namespace portiva
