/*
 * Both painters first ask installationPicture and return its result as it is, at the file's own
 * size; `size` governs only what they draw themselves. Drawing starts from a transparent square,
 * so the form's background shows around the shape.
 */
#include "runner/forms/form_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "runner/core/directory_tree.h"
#include "runner/core/runner_context.h"
#include "runner/forms/form_context.h"

namespace portiva {

QPixmap installationPicture(const FormContext* context, const QString& name) {
    // Without a runner there are no folders to search; the null pixmap sends callers on to their
    // own drawing.
    if (!context || !context->runner) return {};
    const RunnerGlobals& g = context->runner->globals();
    for (const std::string* dir : {&g.picdir, &g.progdir}) {
        if (dir->empty()) continue;
        // A file that cannot be read as a picture also gives a null pixmap, so the program folder
        // still gets its turn.
        QPixmap picture(QString::fromStdString(findNoCase(*dir, name.toStdString())));
        if (!picture.isNull()) return picture;
    }
    return {};
}

QPixmap keyPicture(const FormContext* context, const QString& name, const QString& label,
                   int size) {
    QPixmap picture = installationPicture(context, name);
    if (!picture.isNull()) return picture;
    QPixmap cap(size, size);
    cap.fill(Qt::transparent);
    QPainter p(&cap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(235, 235, 235));
    // The half-pixel inset centres the one-pixel outline on whole pixels: at size 32 it runs from
    // 0.5 to 31.5 and is not cut off at the edge.
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 3, 3);
    QFont font = p.font();
    font.setBold(true);
    // Longer labels get smaller type to fit: at size 32, "F5" is 16 pixels high, "F10" and "ESC"
    // 10.
    font.setPixelSize(label.size() > 2 ? size / 3 : size / 2);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(cap.rect(), Qt::AlignCenter, label);
    return cap;
}

QPixmap markPicture(const FormContext* context, const QString& name, Mark mark, int size) {
    QPixmap picture = installationPicture(context, name);
    if (!picture.isNull()) return picture;
    QPixmap drawn(size, size);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    if (mark == Mark::Tick) {
        QPainterPath tick;
        tick.moveTo(s * 0.18, s * 0.52);
        tick.lineTo(s * 0.42, s * 0.76);
        tick.lineTo(s * 0.84, s * 0.24);
        p.setPen(QPen(QColor(0, 128, 0), s / 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    } else {
        QPolygonF octagon;
        for (int i = 0; i < 8; ++i) {
            // Starting at 22.5 degrees puts flat sides at top, bottom, left and right. The radius
            // of 0.46 leaves a small margin within the square.
            const double a = (22.5 + 45.0 * i) * 3.14159265358979 / 180.0;
            octagon << QPointF(s / 2 + s * 0.46 * std::cos(a), s / 2 + s * 0.46 * std::sin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 0, 0));
        p.drawPolygon(octagon);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(size / 4);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(drawn.rect(), Qt::AlignCenter, QStringLiteral("STOP"));
    }
    return drawn;
}

}  // namespace portiva
