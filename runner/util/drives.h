// Drives and files: the drive letters of the settings file (drive_map.h) on the mount table.
//
// `CheckDrive` answers as the installation's code expects a drive check to answer:
//   −1  the letter is not mapped, or its folder does not exist;
//   −2  the folder is configured as a mount point (/etc/fstab) and nothing is mounted there
//       (a card reader or drive without medium);
//   otherwise the drive type of the file system that holds the folder (mount table):
//    2 removable (the disk's /sys/block/*/removable is 1), 4 network (nfs, nfs4, cifs, smb3,
//    smbfs, sshfs, fuse.sshfs, 9p, fuse.gvfsd-fuse), 5 optical (iso9660, udf), 6 RAM (tmpfs,
//    ramfs), 3 fixed for anything else.
// A folder on no mount entry at all counts as fixed. Every failure gives the answer for a
// missing drive; nothing throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runner/util/drive_map.h"
#include "runner/util/system_access.h"

namespace portiva {

namespace drivetype {
inline constexpr int kMissing = -1;
inline constexpr int kNoMedium = -2;
inline constexpr int kRemovable = 2;
inline constexpr int kFixed = 3;
inline constexpr int kNetwork = 4;
inline constexpr int kOptical = 5;
inline constexpr int kRam = 6;
}  // namespace drivetype

class Drives {
  public:
    Drives(const SystemAccess& system, DriveMap map) : system_(system), map_(std::move(map)) {}

    int CheckDrive(std::string_view letter) const;
    // True for a mapped letter whose folder exists (with or without a medium).
    bool DriveExists(std::string_view letter) const;
    // The drive type (2..6), nothing when the drive does not exist. A drive without medium
    // has the type its configured mount point names (removable unless the type says
    // otherwise).
    std::optional<int> Drive_Type(std::string_view letter) const;
    // True when a file system is there: the drive exists and has a medium.
    bool MediumReady(std::string_view letter) const;

    // True when at least one file matches; wildcards "*" and "?" in the last part, letters in
    // either case, "X:\…" read through the map.
    bool ChkFile(std::string_view pattern) const;

    const DriveMap& map() const { return map_; }
    // The type of the file system of a folder, by the rules above (−1 when it is missing).
    int folderType(const std::string& folder) const;

  private:
    int typeOfMount(const std::string& device, const std::string& fsType) const;
    bool removableDevice(const std::string& device) const;

    const SystemAccess& system_;
    DriveMap map_;
};

}  // namespace portiva
