/*
 * Carries font settings between elements, page defaults and Qt fonts, and measures text with them.
 * `toQFont` and `take` form the round trip through a font chooser, and `measureText` uses the same
 * conversion, so the extent belongs to the font the dialog works with.
 */
#include "element_font.h"

#include <QFontDialog>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

#include "designer/model/item_dat.h"
#include "designer/model/page_dat.h"
#include "designer/model/template_columns.h"

namespace plenvo {

ElementFont ElementFont::ofItem(const tItemDat& item) {
    // The values fill the struct by position, so their order must follow the field declarations;
    // the same holds for `pageDefault`.
    return {item.fname, item.fsize, item.fcolor, item.fstyle, item.fchset};
}

ElementFont ElementFont::pageDefault(const tPageDat& page) {
    return {page.fontName, page.fontSize, page.fontColor, page.fontStyle, page.fontCharset};
}

void ElementFont::writeTo(tItemDat& item) const {
    item.fname = name;
    item.fsize = size;
    item.fcolor = color;
    item.fstyle = style;
    item.fchset = charset;
}

QFont ElementFont::toQFont() const {
    QFont f(name);
    // A font of 0 points does not exist; the smallest size stands in for it, as in drawing.
    f.setPointSize(std::max(size, 1));
    f.setBold(style & fontstyle::kBold);
    f.setItalic(style & fontstyle::kItalic);
    f.setUnderline(style & fontstyle::kUnderline);
    f.setStrikeOut(style & fontstyle::kStrikeOut);
    return f;
}

void ElementFont::take(const QFont& font) {
    name = font.family();
    // Fractional sizes are rounded to whole points: 10.5 becomes 11.
    size = qRound(font.pointSizeF());
    style = (font.bold() ? fontstyle::kBold : 0) | (font.italic() ? fontstyle::kItalic : 0) |
            (font.underline() ? fontstyle::kUnderline : 0) |
            (font.strikeOut() ? fontstyle::kStrikeOut : 0);
}

FontChooser platformFontChooser() {
    return [](const QFont& initial, QWidget* parent) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
        return ok ? chosen : initial;
    };
}

QSizeF measureText(const QWidget& canvas, const ElementFont& font, const QString& text) {
    // Passing the canvas makes the metrics use its resolution, which the division below takes out
    // again: 144 pixels at 96 dpi give 1.5 inches. The height is the font's line height, so an
    // empty text has no width but still a height.
    const QFontMetrics metrics(font.toQFont(), &canvas);
    const double dpi = canvas.logicalDpiY();
    return {metrics.horizontalAdvance(text) / dpi, metrics.height() / dpi};
}

}  // namespace plenvo
