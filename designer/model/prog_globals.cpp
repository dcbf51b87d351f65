/*
 * Finds, reads and writes the program's INI file. The constructor settles the path, read() takes
 * the folders and the recent-files list from one copy of the content, and writeIfNeeded() builds
 * the new content at the end. The needsWriting flag links the two: set by read() for a missing
 * file, it makes the writer start afresh instead of from the old content. Content is handled as
 * bytes and just the values are converted, so other lines pass through undecoded.
 */
#include "prog_globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "xbase/base/codepage.h"

namespace plenvo {
namespace {

QString fromCp1252(const QByteArray& b) {
    return QString::fromStdString(xbase::cp1252ToUtf8(b.toStdString()));
}
QByteArray toCp1252(const QString& s) {
    return QByteArray::fromStdString(xbase::utf8ToCp1252(s.toStdString()));
}

// A key of section GENERAL from the file's lines; sections and keys without regard to case.
QString readGeneralKey(const QByteArray& content, const QByteArray& key) {
    bool inGeneral = false;
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inGeneral = line.toUpper() == "[GENERAL]";
        } else if (inGeneral) {
            const int eq = line.indexOf('=');
            if (eq > 0 && line.left(eq).trimmed().toUpper() == key) {
                return fromCp1252(line.mid(eq + 1).trimmed());
            }
        }
    }
    return {};
}

// A folder that does not exist counts as not writable.
bool folderWritable(const QString& dir) {
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

}  // namespace

QString iniFileFor(const QString& programPath) {
    const QFileInfo info(programPath);
    // Drops the last extension alone: "plenvo.EXE" gives "plenvo.INI", "a.b.exe" gives "a.b.INI".
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".INI"));
}

tProgGlobals::tProgGlobals(const QString& programPath, const QString& configDir) {
    iniPath_ = iniFileFor(programPath);
    // A file already beside the program is used even if its folder cannot be written.
    if (!QFile::exists(iniPath_) && !folderWritable(QFileInfo(iniPath_).absolutePath())) {
        iniPath_ = QDir(configDir).filePath(QFileInfo(iniPath_).fileName());
    }
}

void tProgGlobals::read() {
    QFile file(iniPath_);
    if (!file.exists()) {
        needsWriting = true;
        return;
    }
    // A file that cannot be read gives the empty folder.
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray content = file.readAll();
    labelDir = readGeneralKey(content, "LABELDIR");
    dataDir = readGeneralKey(content, "DATADIR");
    recent.read(content);
}

bool tProgGlobals::writeIfNeeded() {
    if (!needsWriting && !recent.changed()) return true;
    QByteArray content;
    if (needsWriting) {
        content = "[GENERAL]\r\nLABELDIR=" + toCp1252(labelDir) + "\r\n";
    } else {
        // A file that went away meanwhile is written with the section alone.
        QFile old(iniPath_);
        // An existing file that cannot be read ends the call here; going on would replace its
        // lines with the recent-files section alone.
        if (old.exists() && !old.open(QIODevice::ReadOnly)) return false;
        if (old.isOpen()) content = old.readAll();
    }
    if (recent.changed()) content = recent.replaceSection(content);
    // The configuration folder may not exist yet.
    QDir().mkpath(QFileInfo(iniPath_).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the old settings intact.
    QSaveFile file(iniPath_);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        return false;
    }
    needsWriting = false;
    return true;
}

}  // namespace plenvo
