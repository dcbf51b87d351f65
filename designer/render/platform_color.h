// Colours of templates: the platform's 32-bit colour value as a QColor.
//
// A template stores a colour as red in the low byte, then green, then blue. A value with the top
// byte set names a system colour by the index in its low byte (window text, button face, ...);
// those are taken from the application's palette, or Qt's default palette when no application
// object exists. An unknown system colour is black. Stateless apart from reading the palette.
#pragma once

#include <QColor>
#include <cstdint>

namespace plenvo {

QColor colorFromPlatform(std::uint32_t value);

}  // namespace plenvo
