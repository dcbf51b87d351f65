/*
 * Draws a check box by hand: the picture is obtained once at construction, and `paintEvent` layers
 * background, frame, picture and focus outline according to the button's state. The second class
 * differs only in the arguments it passes to the shared constructor.
 */
#include "runner/forms/big_checker.h"

#include <QPainter>

#include "runner/forms/form_pictures.h"

namespace portiva {

BigChecker::BigChecker(FormContext& context, QWidget* parent)
    : BigChecker(context, parent, QStringLiteral("Checked.BMP"), false) {}

BigChecker::BigChecker(FormContext& context, QWidget* parent, const QString& picture, bool stop)
    : QAbstractButton(parent),
      picture_(markPicture(&context, picture, stop ? Mark::Stop : Mark::Tick, 24)) {
    setObjectName(QStringLiteral("BigChecker"));
    setCheckable(true);
    setFixedSize(28, 28);
}

void BigChecker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().color(QPalette::Mid));
    // An outline reaches one pixel past its rectangle's size, so 28 is reduced to 27 to stay
    // inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (isChecked()) {
        p.drawPixmap(QRect(2, 2, 24, 24), picture_);
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        // Covers pixels 1 to 26, the ring between the frame (0 and 27) and the picture (2 to 25).
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

Big2Checker::Big2Checker(FormContext& context, QWidget* parent)
    : BigChecker(context, parent, QStringLiteral("STOP.BMP"), true) {
    setObjectName(QStringLiteral("Big2Checker"));
}

}  // namespace portiva
