/*
 * Supplies each icon from the desktop theme, or paints it when the theme lacks it. The choice is
 * made icon by icon, so one tool bar can mix both kinds. The draw functions share a painter that
 * ownIcon() has prepared on a transparent pixmap.
 */
#include "preview_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace plenvo {
namespace {

// The draw functions use fixed coordinates for a square of 24 pixels and do not scale, so a change
// here needs new coordinates there.
constexpr int kSize = 24;

void drawClose(QPainter& p) {
    p.setPen(QPen(QColor(0xB0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(6, 6, 18, 18);
    p.drawLine(18, 6, 6, 18);
}

// The order makes the overlaps: the body covers the foot of the upper sheet (9 to 9.5), and the
// lower sheet then covers the body from 14 down.
void drawPrinter(QPainter& p) {
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 2.5, 10, 7));  // paper going in
    p.setBrush(QColor(0x70, 0x78, 0x80));
    p.drawRoundedRect(QRectF(2.5, 9, 19, 8), 2, 2);  // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 14, 11, 7.5));  // paper coming out
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.drawLine(QLineF(8.5, 17, 15.5, 17));
    p.drawLine(QLineF(8.5, 19, 13.5, 19));
}

// The horizontal bar alone reads as a minus; `plus` adds the upright one. The handle starts at
// (15, 15), on the rim of the circle.
void drawLens(QPainter& p, bool plus) {
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    p.setBrush(QColor(0xE8, 0xF0, 0xFF));
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QLineF(15, 15, 21, 21));
    p.setPen(QPen(QColor(0x20, 0x50, 0xA0), 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QLineF(6.5, 10, 13.5, 10));
    if (plus) p.drawLine(QLineF(10, 6.5, 10, 13.5));
}

void drawArrow(QPainter& p, bool forward) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x50, 0xA0));
    // The two directions mirror each other about x = 12: 7 and 19 become 17 and 5.
    const double tip = forward ? 19 : 5, base = forward ? 7 : 17;
    p.drawPolygon(QPolygonF({QPointF(base, 5), QPointF(tip, 12), QPointF(base, 19)}));
}

QIcon ownIcon(PreviewIcon which) {
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined content, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
        case PreviewIcon::Close:
            drawClose(p);
            break;
        case PreviewIcon::Print:
            drawPrinter(p);
            break;
        case PreviewIcon::ZoomIn:
        case PreviewIcon::ZoomOut:
            drawLens(p, which == PreviewIcon::ZoomIn);
            break;
        case PreviewIcon::PreviousPage:
        case PreviewIcon::NextPage:
            drawArrow(p, which == PreviewIcon::NextPage);
            break;
    }
    return QIcon(pixmap);
}

const char* themeName(PreviewIcon which) {
    switch (which) {
        case PreviewIcon::Close:
            return "window-close";
        case PreviewIcon::Print:
            return "document-print";
        case PreviewIcon::ZoomIn:
            return "zoom-in";
        case PreviewIcon::ZoomOut:
            return "zoom-out";
        case PreviewIcon::PreviousPage:
            return "go-previous";
        case PreviewIcon::NextPage:
            return "go-next";
    }
    return "";
}

}  // namespace

QIcon previewIcon(PreviewIcon which) {
    const QString name = QString::fromLatin1(themeName(which));
    if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    return ownIcon(which);
}

}  // namespace plenvo
