/*
 * Classifies a drive by the file system that holds its folder. CheckDrive turns the letter into a
 * folder through the map, folderType finds the mount for it, and typeOfMount decides by file
 * system name before it looks at the disk in sysfs. DriveExists, Drive_Type and MediumReady are
 * readings of the CheckDrive result. The tables are read afresh on each call, so a medium inserted
 * meanwhile is noticed.
 */
#include "runner/util/drives.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>

#include "runner/util/file_match.h"
#include "runner/util/mount_table.h"

namespace portiva {
namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool oneOf(const std::string& type, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (type == n) return true;
    }
    return false;
}

}  // namespace

bool Drives::removableDevice(const std::string& device) const {
    if (!device.starts_with("/dev/")) return false;
    std::error_code ec;
    std::string name = device.substr(5);
    // Links such as /dev/disk/by-uuid/… name the device they point to.
    const auto real = std::filesystem::canonical(system_.path(device), ec);
    // When the link cannot be resolved, the name as written is kept, so /dev/sdb1 is still looked
    // up as sdb1.
    if (!ec) name = real.filename().string();
    const std::string blocks = system_.path("/sys/block/");
    // Whole disks are found directly. For sdb1 there is no such folder in /sys/block, so the
    // search below finds sdb, which contains it, and reads that disk's flag.
    if (isDirectory(blocks + name)) return readSystemLine(blocks + name + "/removable") == "1";
    // A partition is a folder inside its disk's folder.
    if (DIR* d = ::opendir(blocks.c_str())) {
        std::string disk;
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != ".." && isDirectory(blocks + n + "/" + name)) disk = n;
        }
        ::closedir(d);
        if (!disk.empty()) return readSystemLine(blocks + disk + "/removable") == "1";
    }
    return false;
}

int Drives::typeOfMount(const std::string& device, const std::string& fsType) const {
    using namespace drivetype;
    if (oneOf(fsType, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p",
                       "fuse.gvfsd-fuse"})) {
        return kNetwork;
    }
    if (oneOf(fsType, {"iso9660", "udf"})) return kOptical;
    if (oneOf(fsType, {"tmpfs", "ramfs"})) return kRam;
    // Reached only when the file system name settles nothing, as with vfat or ext4, which occur on
    // sticks and fixed disks alike.
    return removableDevice(device) ? kRemovable : kFixed;
}

int Drives::folderType(const std::string& written) const {
    if (!isDirectory(written)) return drivetype::kMissing;
    // The mount table names folders without symbolic links ("/media" may lead to "/run/media").
    std::error_code ec;
    const auto real = std::filesystem::canonical(written, ec);
    const std::string folder = ec ? written : real.string();
    const auto mounts = readMountTable(system_.path("/proc/self/mounts"));
    if (!mountAt(mounts, folder)) {
        const auto fstab = readMountTable(system_.path("/etc/fstab"));
        // Both spellings are tried, as fstab may name the folder through a symbolic link that
        // canonical() has resolved.
        if (mountAt(fstab, folder) || mountAt(fstab, written)) return drivetype::kNoMedium;
    }
    // Unlike mountAt, this also accepts a mount above the folder: a plain folder takes the type of
    // the file system it lies on.
    const auto holding = mountHolding(mounts, folder);
    return holding ? typeOfMount(holding->device, holding->type) : drivetype::kFixed;
}

int Drives::CheckDrive(std::string_view letter) const {
    const auto l = driveLetter(letter);
    const auto folder = l ? map_.folder(*l) : std::nullopt;
    return folder ? folderType(*folder) : drivetype::kMissing;
}

bool Drives::DriveExists(std::string_view letter) const {
    return CheckDrive(letter) != drivetype::kMissing;
}

std::optional<int> Drives::Drive_Type(std::string_view letter) const {
    const int type = CheckDrive(letter);
    if (type == drivetype::kMissing) return std::nullopt;
    if (type != drivetype::kNoMedium) return type;
    const auto folder = map_.folder(*driveLetter(letter));
    const auto configured = mountAt(readMountTable(system_.path("/etc/fstab")), *folder);
    // No device is passed, so only the configured file system name counts. vfat comes back as
    // fixed (3) and is reported as removable (2), while iso9660 stays optical (5).
    const int named = configured ? typeOfMount("", configured->type) : drivetype::kFixed;
    return named == drivetype::kFixed ? drivetype::kRemovable : named;
}

bool Drives::MediumReady(std::string_view letter) const {
    // Both failure codes are negative, so one comparison rules out a missing drive and a missing
    // medium.
    return CheckDrive(letter) > 0;
}

bool Drives::ChkFile(std::string_view pattern) const {
    return !matchingFiles(map_.mapPath(pattern), true).empty();
}

}  // namespace portiva
