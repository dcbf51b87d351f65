/*
 * Packs files into a zip archive and unpacks one through libarchive, steered by the public option
 * fields of two widgets without size. `Zip` expands the item list to files, opens the archive and
 * writes a header and data for each file. `Unzip` reads the entries in sequence, checks and
 * filters them, and passes the chosen ones to a disk writer. The helpers hand back an error number
 * or a null archive, and the `fail` methods turn that into `nerror`, a status message and the
 * answer false.
 */
#include "runner/forms/zip_controls.h"

#include <archive.h>
#include <archive_entry.h>
#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "runner/core/runner_context.h"
#include "runner/forms/form_context.h"
#include "runner/util/file_match.h"

namespace portiva {

namespace {

namespace fs = std::filesystem;

constexpr double kErrorSeconds = 10;

// `archive_free` takes readers, writers and disk writers alike, so one deleter serves all three.
// It also closes a handle that is still open, but its result is lost here.
struct ArchiveFree {
    void operator()(archive* a) const { archive_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// Any run of white space separates, so doubled blanks give no empty word. There is no quoting: a
// name with a blank in it counts as two items.
std::vector<std::string> words(const std::string& list) {
    std::istringstream in(list);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// The files an item names: the pattern in its folder and, with `recurse`, in every folder
// below it.
std::vector<std::string> itemFiles(const std::string& item, bool recurse) {
    std::vector<std::string> files = matchingFiles(item, true);
    if (!recurse) return files;
    const fs::path pattern(item);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(pattern.parent_path(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_directory()) continue;
        for (std::string& f : matchingFiles((it->path() / pattern.filename()).string(), true)) {
            files.push_back(std::move(f));
        }
    }
    return files;
}

// A name inside the destination that cannot step out of it.
bool safeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    // Whole path steps are compared, so "a/../b" is refused while "a..b" passes.
    for (const auto& part : fs::path(name)) {
        if (part == "..") return false;
    }
    return true;
}

using EntryPtr = std::unique_ptr<archive_entry, void (*)(archive_entry*)>;

// libarchive copies the name into the entry, so `name` need not outlive the call. `type` carries
// only the kind of entry; the permission bits are set separately.
EntryPtr newEntry(const std::string& name, mode_t type, int permissions) {
    EntryPtr entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), type);
    archive_entry_set_perm(entry.get(), permissions);
    return entry;
}

// The files of the blank-separated item list.
std::vector<std::string> zipItems(const std::string& itemlist, bool recurse) {
    // Files keep the order of the item list, and a file that matches two items appears twice.
    std::vector<std::string> files;
    for (const std::string& item : words(itemlist)) {
        for (std::string& f : itemFiles(item, recurse))
            files.push_back(std::move(f));
    }
    return files;
}

// A new zip file at the compression factor (0 stores); null when it cannot be opened.
ArchivePtr openZip(const std::string& zipfile, int factor) {
    // The format comes first because the options belong to it, and they must be set before the
    // file is opened. The factor is clamped: 12 becomes 9 and deflates, -3 becomes 0 and stores.
    ArchivePtr out(archive_write_new());
    archive_write_set_format_zip(out.get());
    const int level = std::clamp(factor, 0, 9);
    archive_write_set_format_option(out.get(), "zip", "compression",
                                    level == 0 ? "store" : "deflate");
    archive_write_set_format_option(out.get(), "zip", "compression-level",
                                    std::to_string(level).c_str());
    if (archive_write_open_filename(out.get(), zipfile.c_str()) != ARCHIVE_OK) return nullptr;
    return out;
}

// The entry of the folder of a file, once per folder; 0 or the error number.
int writeFolderEntry(archive* out, const fs::path& file, std::vector<std::string>& folders) {
    // The root is dropped: "/data/a/x.txt" gives "data/a/". A file without a folder gives just "/"
    // and gets no entry. Only the file's own folder is written, not "data/" above it.
    const std::string folder = file.relative_path().parent_path().string() + "/";
    if (folder == "/" || std::ranges::find(folders, folder) != folders.end()) return 0;
    folders.push_back(folder);
    const EntryPtr dir = newEntry(folder, AE_IFDIR, 0755);
    return archive_write_header(out, dir.get()) == ARCHIVE_OK ? 0 : ziperr::kArchive;
}

// One file as the entry `name`, read and written a step at a time, its progress in percent
// reported after each step; 0 or the error number.
int writeFileEntry(archive* out, const std::string& file, const std::string& name,
                   const std::function<void(int)>& progress) {
    std::error_code ec;
    // The size is taken before reading because it goes into the header, which is written ahead of
    // the data.
    const std::uintmax_t size = fs::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) return ziperr::kItem;
    const EntryPtr entry = newEntry(name, AE_IFREG, 0644);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
    // The time is optional: if it can't be read, the entry goes without one and the file is still
    // packed.
    if (const auto written = fs::last_write_time(file, ec); !ec) {
        const auto sys = std::chrono::file_clock::to_sys(written);
        archive_entry_set_mtime(entry.get(), std::chrono::system_clock::to_time_t(sys), 0);
    }
    if (archive_write_header(out, entry.get()) != ARCHIVE_OK) return ziperr::kArchive;
    std::vector<char> step(64 * 1024);
    std::uintmax_t done = 0;
    // The loop runs at least once, so an empty file reports 100 percent as well. A file of 150000
    // bytes takes three steps and reports 43, 87 and 100.
    do {
        // Asking for no more than `size - done` keeps the data within the size in the header, even
        // if the file grows meanwhile.
        in.read(step.data(),
                static_cast<std::streamsize>(std::min<std::uintmax_t>(step.size(), size - done)));
        const auto n = static_cast<std::size_t>(in.gcount());
        // Nothing read while bytes are still due means the file became shorter or unreadable.
        // Without this test `done` would stand still and the loop would never end.
        if ((n == 0 && done < size) || (n > 0 && archive_write_data(out, step.data(), n) < 0)) {
            return ziperr::kItem;
        }
        done += n;
        progress(size == 0 ? 100 : static_cast<int>(done * 100 / size));
    } while (done < size);
    return 0;
}

// Whether an entry is among the patterns (all when there are none): its file name with
// `recurse`, or its whole name.
bool wantedEntry(const std::vector<std::string>& patterns, const std::string& name, bool recurse) {
    if (patterns.empty()) return true;
    const std::string base = fs::path(name).filename().string();
    // Case is ignored. With `recurse` the pattern "b.txt" also takes "a/B.TXT", by its file name;
    // without it, the pattern has to match the whole name.
    const std::string& subject = recurse ? base : name;
    return std::ranges::any_of(patterns, [&](const std::string& p) {
        return fnmatch(p.c_str(), subject.c_str(), FNM_CASEFOLD) == 0 ||
               fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    });
}

// The data of the current entry onto the disk; 0 or the error number.
int copyEntryData(archive* in, archive* disk) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        // The block stays in libarchive's own buffer and is good only until the next read, so it
        // is written at once. The offset is passed on because blocks may leave gaps.
        const int d = archive_read_data_block(in, &block, &size, &offset);
        if (d == ARCHIVE_EOF) break;
        if (d != ARCHIVE_OK) return ziperr::kArchive;
        if (archive_write_data_block(disk, block, size, offset) != ARCHIVE_OK) return ziperr::kItem;
    }
    // Finishing the entry closes the file and sets its time, so a late disk error can still show
    // up here.
    return archive_write_finish_entry(disk) == ARCHIVE_OK ? 0 : ziperr::kItem;
}

}  // namespace

ZipControl::ZipControl(FormContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("ZipControl"));
    setFixedSize(0, 0);
    Init_Control();
}

void ZipControl::Init_Control() {
    zipfile.clear();
    itemlist.clear();
    statustitle = "ZIP Status";
    compressionfactor = 9;
    suboptions = 2;
    background = true;
    nodirectoryentries = true;
    nodirectorynames = true;
    quiet = true;
    recurse = false;
    renamecallback = true;
    nerror = 0;
}

// Without a runner there is nowhere to show anything; packing goes on silently.
void ZipControl::status(const std::string& item, int percent) {
    if (!context_.runner) return;
    context_.runner->ui().statusMessage("Status: " + item + "   " + std::to_string(percent) + "%",
                                        0);
}

bool ZipControl::fail(int number, bool written) {
    nerror = number;
    std::error_code ec;
    // `written` stays false until the archive has been opened, so a failure before that leaves an
    // older file of this name alone. The error code keeps a failed removal from throwing and from
    // hiding the number in `nerror`.
    if (written) fs::remove(zipfile, ec);
    if (context_.runner) {
        context_.runner->ui().statusMessage("Zip-Control: Fehler " + std::to_string(number),
                                            kErrorSeconds);
    }
    return false;
}

bool ZipControl::Zip() {
    nerror = 0;
    // The files are gathered before the archive is opened, because opening it empties an existing
    // file. With nothing to pack, the old archive stays.
    const std::vector<std::string> files = zipItems(itemlist, recurse);
    if (files.empty()) return fail(ziperr::kNoItems);
    const ArchivePtr out = openZip(zipfile, compressionfactor);
    if (!out) return fail(ziperr::kArchive);
    std::vector<std::string> folders;
    for (const std::string& file : files) {
        // "/data/a/x.txt" is stored as "x.txt", or as "data/a/x.txt" when directory names are
        // kept. The leading slash goes in both cases; `Unzip` would refuse such a name.
        const fs::path path(file);
        const std::string name =
            nodirectorynames ? path.filename().string() : path.relative_path().string();
        int error = 0;
        // Folder entries make sense only when the names of the files carry their folders too.
        if (!nodirectoryentries && !nodirectorynames)
            error = writeFolderEntry(out.get(), path, folders);
        if (error == 0) {
            error =
                writeFileEntry(out.get(), file, name, [&](int percent) { status(name, percent); });
        }
        if (error != 0) return fail(error, true);
    }
    // Closing writes the zip's central directory, without which the archive can't be used. It is
    // done here rather than left to the deleter so that a failure is noticed and the file removed.
    if (archive_write_close(out.get()) != ARCHIVE_OK) return fail(ziperr::kArchive, true);
    return true;
}

UnzControl::UnzControl(FormContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("UnzControl"));
    setFixedSize(0, 0);
    Init_Control();
}

void UnzControl::Init_Control() {
    zipfile.clear();
    itemlist.clear();
    destination.clear();
    statustitle = "UnZIP Status";
    index = -1;
    suboptions = 2;
    background = true;
    nodirectoryitems = true;
    nodirectorynames = false;
    quiet = true;
    recurse = true;
    renamecallback = false;
    overwrite = false;
    nerror = 0;
}

// Nothing is removed here, unlike in `ZipControl`: entries extracted before the error stay on the
// disk.
bool UnzControl::fail(int number) {
    nerror = number;
    if (context_.runner) {
        context_.runner->ui().statusMessage("UnZip-Control: Fehler " + std::to_string(number),
                                            kErrorSeconds);
    }
    return false;
}

bool UnzControl::Unzip() {
    nerror = 0;
    ArchivePtr in(archive_read_new());
    archive_read_support_format_zip(in.get());
    if (archive_read_open_filename(in.get(), zipfile.c_str(), 64 * 1024) != ARCHIVE_OK) {
        return fail(ziperr::kArchive);
    }
    ArchivePtr disk(archive_write_disk_new());
    // Entry names are checked below; the engine's guards refuse ".." and links on the way too.
    int flags =
        ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS;
    if (!overwrite) flags |= ARCHIVE_EXTRACT_NO_OVERWRITE;
    archive_write_disk_set_options(disk.get(), flags);
    const std::vector<std::string> patterns = words(itemlist);
    std::error_code ec;
    // Links in the destination are resolved beforehand, because the guard against links looks at
    // the whole output path and would refuse them there as well. The folder need not exist yet. An
    // empty destination means the current folder.
    const fs::path target =
        fs::weakly_canonical(destination.empty() ? fs::current_path() : fs::path(destination), ec);
    if (ec) return fail(ziperr::kItem);
    archive_entry* entry = nullptr;
    // `position` counts each entry of the archive from 0, folders and skipped ones included. With
    // the entries "a/" and "a/x.txt", the file has index 1.
    for (int position = 0;; ++position) {
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) return fail(ziperr::kArchive);
        const std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        // This comes before the filters, so such an entry ends the run even when `index` or the
        // patterns would have passed over it. An entry without a name counts as empty and is
        // refused too.
        if (!safeEntryName(name) || archive_entry_filetype(entry) == AE_IFLNK) {
            return fail(ziperr::kUnsafeEntry);
        }
        const bool folder = archive_entry_filetype(entry) == AE_IFDIR;
        if (index >= 0 && position != index) continue;
        // Dropping folder entries loses no files: the disk writer creates the missing folders of a
        // file by itself.
        if ((folder && (nodirectoryitems || nodirectorynames))) continue;
        if (!wantedEntry(patterns, name, recurse)) continue;
        const fs::path path(name);
        const fs::path out = target / (nodirectorynames ? path.filename() : path);
        // The disk writer takes the place to write from the entry, so the full output path
        // replaces the stored name.
        archive_entry_set_pathname(entry, out.c_str());
        if (archive_write_header(disk.get(), entry) != ARCHIVE_OK) return fail(ziperr::kItem);
        if (const int error = copyEntryData(in.get(), disk.get()); error != 0) return fail(error);
    }
    return true;
}

}  // namespace portiva
