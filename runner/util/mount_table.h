// The mount table (/proc/self/mounts) and the configured mount points (/etc/fstab).
//
// Both files have the same lines: device, mount point, file-system type, options, with blanks
// and other bytes in names written as octal escapes ("\040"). Read whole at each call; a file
// that cannot be read gives an empty table.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace portiva {

struct MountEntry {
    std::string device;
    std::string mountPoint;  // without a trailing "/" (except the root itself)
    std::string type;
};

std::vector<MountEntry> readMountTable(const std::string& path);

// The entry whose mount point holds `folder` (the longest one), nothing when none does.
std::optional<MountEntry> mountHolding(const std::vector<MountEntry>& table,
                                       const std::string& folder);

// The entry mounted exactly at `folder`.
std::optional<MountEntry> mountAt(const std::vector<MountEntry>& table, const std::string& folder);

// A folder as the tables spell it: absolute, no trailing "/", no "." or ".." parts.
std::string mountPointName(const std::string& folder);

}  // namespace portiva
