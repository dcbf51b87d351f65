// Qt's own German texts: the file, font, print and page dialogs and the standard buttons
// ("Ja", "Nein", "Abbrechen") speak German like the rest of the designer, whatever LANG says.
//
// The catalogue is `qtbase_de` from Qt's translations folder (Debian package
// qt6-translations-l10n). GUI thread, once at start-up.
#pragma once

class QCoreApplication;
class QTranslator;

namespace plenvo {

// Loads qtbase_de and installs it in the application, which owns it; nullptr when the catalogue
// is not there (the standard dialogs then stay in Qt's English).
QTranslator* installQtGerman(QCoreApplication& app);

}  // namespace plenvo
