// The designer's program settings `tProgGlobals`: the folder of the label templates.
//
// One INI file holds one key, GENERAL/LABELDIR, the start folder of the open and save dialogs.
// The file lies next to the program file and is named after it with ".INI". On Linux the program
// folder is often not writable: when no file exists there and the folder cannot be written, the
// file is kept in the user's configuration folder instead. The file is read once at start; when
// it did not exist, it is written once at the end with the label folder (empty when never set).
// Lines are Windows-1252 with CR LF, as the Windows program wrote them. The designer's own
// recent-files list lives in the same file in its own section (recent_files.h); when it changed,
// that section is written at the end as well, every other line kept. Single-threaded.
#pragma once

#include <QString>

#include "recent_files.h"

namespace plenvo {

class tProgGlobals {
  public:
    // Binds to the INI file of the program file `programPath`; `configDir` is the user's
    // configuration folder used when the program folder cannot hold the file.
    tProgGlobals(const QString& programPath, const QString& configDir);

    // Reads the file: the label folder, or notes that the file must be written at the end.
    void read();
    // Writes the file at the end when it was missing at the start, or its recent-files section
    // when the list changed. False when that failed.
    bool writeIfNeeded();

    const QString& iniPath() const { return iniPath_; }
    QString labelDir;
    // GENERAL/DATADIR, read only: the folder of the stock table `prolag`; when set, the designer
    // takes its records from that table (as with the option --data DIR). Never written.
    QString dataDir;
    bool needsWriting = false;
    RecentFiles recent;

  private:
    QString iniPath_;
};

// The INI file name for a program file: its folder and name with the extension replaced by ".INI".
QString iniFileFor(const QString& programPath);

}  // namespace plenvo
