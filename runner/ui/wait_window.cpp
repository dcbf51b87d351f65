/*
 * Lays out a fixed-size wait window by hand, an optional animation beside a message, and refuses
 * close requests. The constructor does all the setup, and setMessage later swaps the text while
 * the movie is briefly paused. Without an animation file movie_ stays null, so setMessage tests it
 * before each use.
 */
#include "runner/ui/wait_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace portiva {

cWaitForm::cWaitForm(const QString& message, const QString& animationFile, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      clock_(new QLabel(this)),
      text_(new QLabel(message, this)) {
    setObjectName(QStringLiteral("cWaitForm"));
    setFixedSize(500, 70);
    setCursor(Qt::BusyCursor);
    clock_->setObjectName(QStringLiteral("cWaitClock"));
    // Ten pixels stick out above and below: -10 + 90 / 2 = 35, the middle of the 70-pixel window.
    clock_->setGeometry(0, -10, 75, 90);
    clock_->setAlignment(Qt::AlignCenter);
    text_->setObjectName(QStringLiteral("lblMessage"));
    text_->setGeometry(85, 0, 400, 70);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(13);
    font.setBold(true);
    text_->setFont(font);
    setStyleSheet(QStringLiteral("#cWaitForm { background: white; border: 1px solid #404040; }"));
    // A QWidget subclass paints its style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    if (!animationFile.isEmpty()) {
        movie_ = std::make_unique<QMovie>(animationFile);
        movie_->setScaledSize(QSize(64, 64));
        clock_->setMovie(movie_.get());
        movie_->start();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

cWaitForm::~cWaitForm() = default;

void cWaitForm::setMessage(const QString& message) {
    if (movie_) movie_->setPaused(true);
    text_->setText(message);
    // Paints at once, so the new text shows even if the caller does not return to the event loop.
    text_->repaint();
    if (movie_) movie_->setPaused(false);
}

void cWaitForm::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

void cWaitForm::closeEvent(QCloseEvent* event) {
    event->ignore();  // not closable by the user; Stop_Waiting deletes it
}

}  // namespace portiva
