// The tool-bar icons of the main window.
//
// `toolIcon` gives the icon of a tool button by its object name: the desktop theme's icon where
// one fits (new, open, save, preview, print, undo, erase), otherwise the program's own small
// icon from its resources (":/plenvo/icons/<name>.png"); the element buttons (select, static
// text, expression, barcode, graphic, picture) always use the program's own. GUI thread only.
#pragma once

#include <QIcon>
#include <QString>

namespace plenvo {

QIcon toolIcon(const QString& buttonName);

}  // namespace plenvo
