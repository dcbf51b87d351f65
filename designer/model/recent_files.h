// The recent-files list of the designer: the last eight templates opened or saved, newest first,
// kept in the settings file in a section of its own, [RECENT], as FILE1 to FILE8.
//
// The list is read with the settings file at start and written back at the end when it changed;
// writing replaces that one section and keeps every other line of the file as it was. Paths are
// compared as they are given (made absolute by the caller). Single-threaded.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plenvo {

class RecentFiles {
  public:
    static constexpr int kMost = 8;

    // The list from the file's [RECENT] section (FILE1 first; gaps and empty values skipped).
    void read(const QByteArray& iniContent);
    // `iniContent` with the [RECENT] section replaced by the list (appended when there was none).
    QByteArray replaceSection(const QByteArray& iniContent) const;

    // Puts the path first, removing it further down and dropping what is beyond eight.
    void add(const QString& path);
    const QStringList& files() const { return files_; }
    bool changed() const { return changed_; }

  private:
    QStringList files_;
    bool changed_ = false;
};

}  // namespace plenvo
