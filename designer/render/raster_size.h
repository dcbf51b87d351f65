// The size in pixels of an image that a label or a sheet is drawn into, within what is sound.
//
// Label sizes come from template files, so the image they ask for may be anything: a size is
// refused when it is not finite, not at least one pixel, wider or higher than kMaxRasterSide or
// larger than kMaxRasterPixels in all (400 MB in 32-bit pixels; a sheet of A4 at 600 dpi
// needs 35 million pixels). Plain functions.
#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>
#include <cmath>
#include <optional>

namespace plenvo {

inline constexpr double kMaxRasterSide = 32767;
inline constexpr double kMaxRasterPixels = 100e6;

// The pixel size of `inch` at the given resolution and zoom, rounded to the nearest pixel;
// nothing when it is refused.
inline std::optional<QSize> rasterSize(QSizeF inch, double dpi, double zoom) {
    const double w = std::nearbyint(inch.width() * dpi * zoom);
    const double h = std::nearbyint(inch.height() * dpi * zoom);
    if (!(w >= 1 && h >= 1 && w <= kMaxRasterSide && h <= kMaxRasterSide)) return std::nullopt;
    if (w * h > kMaxRasterPixels) return std::nullopt;
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

// The message for a refused size: "Das Bild (W x H Zoll bei N dpi, P x Q Pixel) ist zu groß."
inline QString rasterSizeRefused(QSizeF inch, double dpi, double zoom) {
    return QStringLiteral("Das Bild (%1 x %2 Zoll bei %3 dpi, %4 x %5 Pixel) ist zu groß.")
        .arg(inch.width() * zoom, 0, 'f', 1)
        .arg(inch.height() * zoom, 0, 'f', 1)
        .arg(dpi)
        .arg(inch.width() * dpi * zoom, 0, 'f', 0)
        .arg(inch.height() * dpi * zoom, 0, 'f', 0);
}

}  // namespace plenvo
