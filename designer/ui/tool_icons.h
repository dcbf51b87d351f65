// The tool-bar icons of the main window.
//
// `toolIcon` gives the icon of a tool button by its object name: the desktop theme's icon where
// one fits (new, open, save, preview, print, undo, erase), otherwise the program's own small
// icon from its resources (":/plenvo/icons/<name>.xpm", drawn by icons/make_icons.py); the
// element buttons (select, static text, expression, barcode, graphic, picture) always use the
// program's own. `useDesktopIconTheme` is for the program's start: without a desktop session
// naming a theme, the installed Adwaita theme is taken when there is one. GUI thread only.
#pragma once

#include <QIcon>
#include <QString>

namespace plenvo {

QIcon toolIcon(const QString& buttonName);
void useDesktopIconTheme();

}  // namespace plenvo
