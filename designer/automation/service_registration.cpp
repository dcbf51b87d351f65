/*
 * Writes and removes the file through which the session bus starts the program for the current
 * user. The path is worked out anew in each call, so removing finds the registered file only while
 * `XDG_DATA_HOME` is unchanged. `error` may be null; the result then tells of the failure alone.
 */
#include "service_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "dbus_names.h"

namespace plenvo {
namespace {

// A path as one word of the bus's Exec line, which is split like a shell command line.
QString execWord(const QString& path) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    if (plain.match(path).hasMatch()) return path;
    QString quoted = path;
    // A single quote cannot stand inside single quotes, so each one closes them, adds an escaped
    // quote and opens them again: `it's` becomes `'it'\''s'`.
    quoted.replace('\'', QStringLiteral("'\\''"));
    return '\'' + quoted + '\'';
}

}  // namespace

QString automationServiceFile() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/dbus-1/services/") + QLatin1String(dbus::kClassName) +
           QStringLiteral(".service");
}

QByteArray automationServiceText(const QString& programPath) {
    const QString program = QFileInfo(programPath).absoluteFilePath();
    // Both values go into one `arg` call, so a `%1` within the path is not replaced.
    return QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 -AUTOMATION\n")
        .arg(QLatin1String(dbus::kClassName), execWord(program))
        .toUtf8();
}

bool registerAutomationClass(const QString& programPath, QString* error) {
    const QString path = automationServiceFile();
    // The result is not tested, since a missing directory makes `open` fail below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(automationServiceText(programPath)) < 0 ||
        !file.commit()) {
        if (error) {
            *error = QStringLiteral("Dienstdatei %1 kann nicht geschrieben werden: %2")
                         .arg(path, file.errorString());
        }
        return false;
    }
    return true;
}

bool unregisterAutomationClass(QString* error) {
    QFile file(automationServiceFile());
    if (!file.exists() || file.remove()) return true;
    if (error) {
        *error = QStringLiteral("Dienstdatei %1 kann nicht entfernt werden: %2")
                     .arg(file.fileName(), file.errorString());
    }
    return false;
}

}  // namespace plenvo
