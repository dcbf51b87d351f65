// The font of a text element while a dialog edits it, the font chooser seam and the text extent.
//
// `ElementFont` is the dialogs' font object: the five font fields of an element (name, size in
// points, colour, style bits, character set). It turns into a `QFont` for the font dialog and for
// measuring; a font chosen in the dialog gives back name, size and style, while colour and
// character set stay (the platform's font dialog offers neither).
//
// `FontChooser` stands for the system font dialog: it is given the current font and returns the
// font the dialog ends with (the user's choice after OK, the given font after Cancel). The program
// uses `platformFontChooser()` (QFontDialog); tests pass their own.
//
// `measureText` gives a text's extent in inches as the dialog's own screen shows it: the text
// width and height in pixels of the element's font, divided by the screen's pixels per inch.
// A turned font measures as the upright one (extents are along and across the baseline), so the
// orientation only decides, in the caller, which extent goes to x and which to y.
// GUI thread only.
#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

namespace plenvo {

class tItemDat;
class tPageDat;

struct ElementFont {
    QString name;
    int size = 0;  // points
    std::uint32_t color = 0;
    std::uint8_t style = 0;  // fontstyle bits
    std::uint8_t charset = 0;

    static ElementFont ofItem(const tItemDat& item);
    static ElementFont pageDefault(const tPageDat& page);
    // fname, fsize, fcolor, fstyle, fchset of the element.
    void writeTo(tItemDat& item) const;

    QFont toQFont() const;
    // Name, size and style from a chosen font; colour and character set stay.
    void take(const QFont& font);

    bool operator==(const ElementFont&) const = default;
};

using FontChooser = std::function<QFont(const QFont& initial, QWidget* parent)>;
FontChooser platformFontChooser();

// Width and height of `text` in the font of `font`, inches, on the screen of `canvas`.
QSizeF measureText(const QWidget& canvas, const ElementFont& font, const QString& text);

}  // namespace plenvo
