// `ZipControl` and `UnzControl`: zipping files into a zip archive and unzipping one, with the
// options of the installation's zip controls where they mean something for a zip file.
//
// `Init_Control` resets every option. Zipping: compression factor 9 (0 stores), no directory
// entries and no directory names stored (entries are named by the file name alone), quiet,
// status title "ZIP Status", no recursion; background processing, sub-options 2 and the
// rename callback are kept as settings and change nothing here. Unzipping: directory names
// kept, recursive (a pattern matches in sub-folders too), index −1 (all entries), no
// overwriting, status title "UnZIP Status". `itemlist` holds the files or patterns, separated
// by blanks. While it works the zip control shows "Status: " + item + three blanks + the
// percentage in the status window without waiting.
//
// Unzipping never writes outside `destination`: an entry with an absolute path, a ".." step or
// a link leading out is refused. An error stores its number in `nerror` and shows
// "Zip-Control: Fehler " (or "UnZip-Control: Fehler ") with the number for 10 seconds; a
// partly written archive is removed. Both borrow the UI port; GUI thread only.
#pragma once

#include <QWidget>
#include <string>

namespace portiva {

struct FormContext;

// The error numbers of the controls.
namespace ziperr {
inline constexpr int kArchive = 1;      // the archive cannot be read or written
inline constexpr int kNoItems = 2;      // nothing matched the item list
inline constexpr int kItem = 3;         // an item cannot be read or written
inline constexpr int kUnsafeEntry = 4;  // an entry would land outside the destination
}  // namespace ziperr

class ZipControl : public QWidget {
    Q_OBJECT

  public:
    explicit ZipControl(FormContext& context, QWidget* parent = nullptr);
    void Init_Control();
    // Writes `zipfile` anew with the items; false on an error.
    bool Zip();

    std::string zipfile, itemlist, statustitle;
    int compressionfactor = 9, suboptions = 2;
    bool background = true, nodirectoryentries = true, nodirectorynames = true, quiet = true,
         recurse = false, renamecallback = true;
    int nerror = 0;

  private:
    void status(const std::string& item, int percent);
    // `written`: the archive was begun and is removed again.
    bool fail(int number, bool written = false);
    FormContext& context_;
};

class UnzControl : public QWidget {
    Q_OBJECT

  public:
    explicit UnzControl(FormContext& context, QWidget* parent = nullptr);
    void Init_Control();
    // Extracts the entries of `zipfile` that match `itemlist` (all when empty) into
    // `destination`; false on an error.
    bool Unzip();

    std::string zipfile, itemlist, destination, statustitle;
    int index = -1, suboptions = 2;
    bool background = true, nodirectoryitems = true, nodirectorynames = false, quiet = true,
         recurse = true, renamecallback = false, overwrite = false;
    int nerror = 0;

  private:
    bool fail(int number);
    FormContext& context_;
};

}  // namespace portiva
