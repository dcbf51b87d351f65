/*
 * Picks a button's icon from the desktop theme or from the compiled-in resources. Theme lookups
 * depend on the theme set at the time, so useDesktopIconTheme belongs before the first toolIcon
 * call.
 */
#include "tool_icons.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>

// The icons are compiled into this static library; its resources need registering once.
static void registerToolIcons() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence the global function.
    Q_INIT_RESOURCE(tool_icons);
}

namespace plenvo {

QIcon toolIcon(const QString& buttonName) {
    // Initialising a static runs the registration once, before the first resource path is looked
    // up.
    static const bool registered = (registerToolIcons(), true);
    (void)registered;
    static const QHash<QString, QString> theme = {
        {"SpeedButNew", "document-new"},     {"SpeedButOpen", "document-open"},
        {"SpeedButSave", "document-save"},   {"SpeedButPreview", "document-print-preview"},
        {"SpeedButPrint", "document-print"}, {"SpeedButUndo", "edit-undo"},
        {"SpeedButErase", "edit-delete"},
    };
    const QString own = QStringLiteral(":/plenvo/icons/%1.xpm").arg(buttonName);
    const QIcon fallback = QFile::exists(own) ? QIcon(own) : QIcon();
    const QString themeName = theme.value(buttonName);
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName, fallback);
    // Reached by names outside the table and by themes lacking the icon; null if there is no
    // resource either.
    return fallback;
}

void useDesktopIconTheme() {
    const QString current = QIcon::themeName();
    // "hicolor" is the bare fallback theme, so it counts as none chosen.
    if (!current.isEmpty() && current != QLatin1String("hicolor")) return;
    const QString adwaita = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                   QStringLiteral("icons/Adwaita/index.theme"));
    if (!adwaita.isEmpty()) QIcon::setThemeName(QStringLiteral("Adwaita"));
}

}  // namespace plenvo
