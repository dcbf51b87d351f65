/*
 * Answers whether a directory is missing, so true is the bad result. The path is tested up to
 * three times: as it stands, after an attempt to mount the letter's share, and after creating it.
 * What counts each time is the directory on disk, not the outcome of the mount or the creation.
 */
#include "runner/util/directory_check.h"

#include <sys/stat.h>

#include <filesystem>

#include "runner/util/share_mount.h"

namespace portiva {
namespace {

constexpr double kMessageSeconds = 10;

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool ChkDir4Err(SystemAccess& system, const Drives& drives, bool settingsKnown,
                UserInterfacePort& ui, const std::string& directory, bool create, bool noMessage) {
    const std::string missingText = "Schwerer Fehler; Verzeichnis fehlt: " + directory;
    const bool lettered = hasDrivePrefix(directory);
    // The dereference is covered by hasDrivePrefix, which has already accepted this same first
    // character as a letter.
    const char letter = lettered ? *driveLetter(directory.substr(0, 1)) : 0;
    int type = lettered ? drives.CheckDrive(directory.substr(0, 1)) : drivetype::kFixed;
    const std::string path = drives.map().mapPath(directory);
    if (isDirectory(path)) return false;
    if (settingsKnown && type < 1 && lettered) {
        mountShare(system, drives.map(), letter);  // a failed mount shows in the checks below
        type = drives.CheckDrive(directory.substr(0, 1));
        if (isDirectory(path)) return false;
    }
    // Creating without a medium would put the folder into the empty mount point, on the file
    // system beneath it.
    if (!create || type < 1) {
        if (!noMessage) ui.statusMessage(missingText, kMessageSeconds);
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec && !noMessage) {
        ui.statusMessage("FEHLER: Verzeichnis kann nicht angelegt werden:\r" + directory,
                         kMessageSeconds);
    }
    if (!isDirectory(path)) {
        if (!noMessage) ui.statusMessage(missingText, kMessageSeconds);
        return true;
    }
    return false;
}

}  // namespace portiva
