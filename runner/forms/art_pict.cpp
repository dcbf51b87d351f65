/*
 * Shows an article's picture in a fixed-size window. The constructor reads the file and lets
 * `artPictSize` choose the size or refuse the picture; the outcome stays in `shown_`. While that
 * is empty, `setVisible` and `exec` both keep the window off the screen, so a caller may open it
 * without testing the file first.
 */
#include "runner/forms/art_pict.h"

#include <QImageReader>
#include <QLabel>
#include <QTimer>
#include <cmath>

namespace portiva {

namespace {

constexpr double kMaxHeight = 320;
constexpr double kMaxWidth = 240;

}  // namespace

std::optional<QSize> artPictSize(QSize picture) {
    double w = picture.width(), h = picture.height();
    if (h > kMaxHeight || w > kMaxWidth) {
        // Tests the size after the next step, so the result stays over a limit: 400 x 300 becomes
        // 320 x 240, then 256 x 192, and stops because 204.8 would fit.
        while (h * 0.8 > kMaxHeight || w * 0.8 > kMaxWidth) {
            h *= 0.8;
            w *= 0.8;
        }
    }
    if (h < 10 || w < 10) return std::nullopt;
    if (h < kMaxHeight && w < kMaxWidth) {
        // 100 x 100 grows to 207 x 207; one more step would pass 240.
        while (h * 1.2 < kMaxHeight && w * 1.2 < kMaxWidth) {
            h *= 1.2;
            w *= 1.2;
        }
    }
    return QSize(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
}

ArtPict::ArtPict(FormContext& context, QWidget* parent, const QString& article,
                 const QString& pictureFile)
    : modalform(context, parent), picture_(new QLabel(this)) {
    setObjectName(QStringLiteral("ArtPict"));
    setWindowTitle(article);
    picture_->setObjectName(QStringLiteral("imgPicture"));
    QImageReader reader(pictureFile);
    const QImage image = pictureFile.isEmpty() ? QImage() : reader.read();
    if (image.isNull()) return;
    shown_ = artPictSize(image.size());
    if (!shown_) return;
    picture_->setPixmap(
        QPixmap::fromImage(image.scaled(*shown_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    picture_->setGeometry(QRect(QPoint(0, 0), *shown_));
    setFixedSize(*shown_);
}

void ArtPict::setVisible(bool visible) {
    if (visible && !shown_) {
        // Whoever waits for the window (a modal run) learns at once that it has gone.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    modalform::setVisible(visible);
}

}  // namespace portiva

namespace portiva {

// Without a picture no event loop starts, so the caller is not blocked.
int ArtPict::exec() {
    if (!shown_) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return modalform::exec();
}

}  // namespace portiva
