/*
 * Keeps the recent-files list in memory and turns it into and out of the [RECENT] section of the
 * settings file. read() replaces the list and clears the changed mark, add() reorders the list and
 * sets it, and the owner asks for the mark before calling replaceSection(). Paths are Windows-1252
 * in the file and QString in memory.
 */
#include "recent_files.h"

#include <map>

#include "xbase/base/codepage.h"

namespace plenvo {
namespace {

const QByteArray kSection = "[RECENT]";

bool isSectionLine(const QByteArray& line) {
    return line.trimmed().startsWith('[');
}

}  // namespace

void RecentFiles::read(const QByteArray& iniContent) {
    // Sorted by number, so the order of the lines in the file does not matter; of two lines with
    // the same number the later one counts.
    std::map<int, QString> byNumber;
    bool inside = false;
    for (const QByteArray& raw : iniContent.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (isSectionLine(line)) {
            inside = line.toUpper() == kSection;
            continue;
        }
        const int eq = line.indexOf('=');
        if (!inside || eq <= 0) continue;
        const QByteArray key = line.left(eq).trimmed().toUpper();
        bool ok = false;
        // "FILE" without a number, or with other text behind it, fails the conversion and is
        // skipped.
        const int n = key.startsWith("FILE") ? key.mid(4).toInt(&ok) : 0;
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (ok && n >= 1 && n <= kMost && !value.isEmpty())
            byNumber[n] = QString::fromStdString(xbase::cp1252ToUtf8(value.toStdString()));
    }
    files_.clear();
    for (const auto& [n, path] : byNumber) {
        // A path listed twice keeps its place at the lower number.
        if (!files_.contains(path)) files_ << path;
    }
    changed_ = false;
}

QByteArray RecentFiles::replaceSection(const QByteArray& iniContent) const {
    QByteArray section = kSection + "\r\n";
    for (int i = 0; i < files_.size(); ++i) {
        // Numbers are given anew from 1, which closes gaps: a list read from FILE1 and FILE3 is
        // written as FILE1 and FILE2.
        section += "FILE" + QByteArray::number(i + 1) + "=" +
                   QByteArray::fromStdString(xbase::utf8ToCp1252(files_[i].toStdString())) + "\r\n";
    }
    QByteArray out;
    bool inside = false, written = false;
    for (const QByteArray& raw : iniContent.split('\n')) {
        if (isSectionLine(raw)) {
            inside = raw.trimmed().toUpper() == kSection;
            // The new section goes where the first old one stood; any further [RECENT] section is
            // dropped.
            if (inside && !written) {
                out += section;
                written = true;
            }
            if (inside) continue;
        }
        if (inside) continue;
        out += raw + '\n';
    }
    out.chop(1);  // the split's last piece had no line end
    if (!written) {
        // Ends an unfinished last line first, so that the section header does not run into it.
        if (!out.isEmpty() && !out.endsWith('\n')) out += "\r\n";
        out += section;
    }
    return out;
}

void RecentFiles::add(const QString& path) {
    // Opening the newest template again leaves the list unmarked and so causes no write.
    if (!files_.isEmpty() && files_.front() == path) return;
    files_.removeAll(path);
    files_.prepend(path);
    while (files_.size() > kMost)
        files_.removeLast();
    changed_ = true;
}

}  // namespace plenvo
