#include "tool_icons.h"

#include <QFile>
#include <QHash>

namespace plenvo {

QIcon toolIcon(const QString& buttonName) {
    static const QHash<QString, QString> theme = {
        {"SpeedButNew", "document-new"},     {"SpeedButOpen", "document-open"},
        {"SpeedButSave", "document-save"},   {"SpeedButPreview", "document-print-preview"},
        {"SpeedButPrint", "document-print"}, {"SpeedButUndo", "edit-undo"},
        {"SpeedButErase", "edit-delete"},
    };
    const QString own = QStringLiteral(":/plenvo/icons/%1.png").arg(buttonName);
    const QIcon fallback = QFile::exists(own) ? QIcon(own) : QIcon();
    const QString themeName = theme.value(buttonName);
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName, fallback);
    return fallback;
}

}  // namespace plenvo
