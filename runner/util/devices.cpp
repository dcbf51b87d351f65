/*
 * Finds the block device behind a drive letter, names it and ejects it, working from the mount
 * table, sysfs and udev's database. The device path that `Get_DevInstanceID` returns is the
 * identifier the other two functions take, and `nodeFolder` turns it back into a sysfs folder.
 * Nothing is cached: each call reads the system again, so a device pulled out in between simply is
 * not found. The system files and folders are reached through `SystemAccess::path`, and the
 * unmounting and powering off are left to `udisksctl`.
 */
#include "runner/util/devices.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "runner/util/byte_text.h"
#include "runner/util/mount_table.h"

namespace portiva {
namespace {

namespace fs = std::filesystem;

// Holds for each command separately: a disk with two mounted volumes runs three commands and may
// take up to three times as long.
constexpr int kEjectTimeoutMs = 30'000;
constexpr int kRounds = 4;

// "KEY=value" lines (a uevent file) or "E:KEY=value" lines (udev's database).
std::map<std::string, std::string> properties(const std::string& path, const char* prefix) {
    std::map<std::string, std::string> out;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(prefix)) continue;
        line = line.substr(std::string_view(prefix).size());
        const auto eq = line.find('=');
        // Only the first "=" splits the line, so a value may contain more of them. A file that
        // can't be opened leaves the map empty.
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

// The sysfs folder of a device path; nothing when the device is not there (any more).
std::optional<std::string> nodeFolder(const SystemAccess& s, const std::string& identifier) {
    // Keeps the identifier below /sys/devices: it must start there and may not climb out through
    // "..".
    if (!identifier.starts_with("/devices/") || identifier.find("/..") != std::string::npos) {
        return std::nullopt;
    }
    const std::string folder = s.path("/sys" + identifier);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    return folder;
}

std::string devType(const std::string& folder) {
    return properties(folder + "/uevent", "")["DEVTYPE"];
}

// "\x20" and the other escapes of udev's *_ENC values.
std::string decodeUdev(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must be present, otherwise the backslash is copied like any other
        // character. "Flash\x20Disk" becomes "Flash Disk"; the skip of 3 and the loop's own step
        // together pass the four characters of the escape.
        if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::map<std::string, std::string> udevProperties(const SystemAccess& s,
                                                  const std::string& folder) {
    const std::string dev = readSystemLine(folder + "/dev");  // "8:17"
    // Only a node with a device number has a "dev" file. The database names its files after that
    // number, "b" marking block devices, as in "b8:17".
    if (dev.empty()) return {};
    return properties(s.path("/run/udev/data/b" + dev), "E:");
}

// The folder of the USB device a disk hangs on (the nearest ancestor of that type).
std::optional<std::string> usbDeviceAbove(const SystemAccess& s, const std::string& folder) {
    const std::string top = s.path("/sys/devices");
    // The climb starts at the parent and stops on reaching /sys/devices. Comparing lengths is
    // enough, as each step only shortens a path that began below that folder.
    for (fs::path p = fs::path(folder).parent_path(); p.string().size() > top.size();
         p = p.parent_path()) {
        if (devType(p.string()) == "usb_device") return p.string();
    }
    return std::nullopt;
}

// The disks (block devices of DEVTYPE disk) below a USB device's folder.
std::vector<std::string> disksBelow(const std::string& folder) {
    std::vector<std::string> disks;
    std::error_code ec;
    // The error code forms keep a device that vanishes during the walk from throwing; the walk
    // then ends with the disks found so far.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // A disk's folder lies directly in one named "block". Partitions lie one level deeper,
        // inside their disk's folder, and so do not match.
        if (it->is_directory(ec) && !it->is_symlink(ec) &&
            it->path().parent_path().filename() == "block" &&
            devType(it->path().string()) == "disk") {
            disks.push_back(it->path().string());
        }
    }
    return disks;
}

// Unmounts the mounted volumes of the disk and powers it off.
bool ejectDisk(SystemAccess& s, const std::string& diskFolder, bool noMessage) {
    const std::string disk = fs::path(diskFolder).filename().string();
    std::vector<std::string> options;
    if (noMessage) options.push_back("--no-user-interaction");
    auto run = [&](const char* verb, const std::string& device) {
        std::vector<std::string> argv = {"udisksctl", verb, "-b", device};
        argv.insert(argv.end(), options.begin(), options.end());
        const ProgramResult r = s.commands().run(argv, {}, kEjectTimeoutMs);
        return r.finished && r.exitCode == 0;
    };
    for (const MountEntry& m : readMountTable(s.path("/proc/self/mounts"))) {
        if (!m.device.starts_with("/dev/")) continue;
        const std::string name = m.device.substr(5);
        std::error_code ec;
        // The first test covers a file system placed on the whole disk without partitions; the
        // second covers a partition, which sysfs keeps as a subfolder of its disk, such as
        // sdb/sdb1.
        const bool ofDisk = name == disk || fs::is_directory(diskFolder + "/" + name, ec);
        // One failed unmount, for instance of a volume in use, ends the ejection before the
        // power-off. Volumes unmounted earlier in the loop stay unmounted.
        if (ofDisk && !run("unmount", m.device)) return false;
    }
    return run("power-off", "/dev/" + disk);
}

}  // namespace

std::string Get_DevInstanceID(const SystemAccess& system, const Drives& drives,
                              const std::string& letter) {
    const auto l = driveLetter(letter);
    const auto folder = l ? drives.map().folder(*l) : std::nullopt;
    if (!folder) return {};
    const auto mount = mountHolding(readMountTable(system.path("/proc/self/mounts")), *folder);
    if (!mount || !mount->device.starts_with("/dev/")) return {};
    std::error_code ec;
    std::string name = mount->device.substr(5);
    // The mount table may name a link under /dev; resolving it gives the kernel's own name, which
    // sysfs uses. If that fails, the name from the table is kept.
    const auto real = fs::canonical(system.path(mount->device), ec);
    if (!ec) name = real.filename().string();
    // The entries of /sys/class/block are links into /sys/devices, so the resolved link is the
    // device path being sought, with the /sys part still in front.
    const auto node = fs::canonical(system.path("/sys/class/block/" + name), ec);
    const std::string sys = system.path("/sys");
    if (ec || !node.string().starts_with(sys + "/devices/")) return {};
    return node.string().substr(sys.size());
}

std::string Get_UfDevName(const SystemAccess& system, const std::string& identifier) {
    const auto folder = nodeFolder(system, identifier);
    if (!folder) return {};
    auto props = udevProperties(system, *folder);
    // A partition without a database entry of its own is named by the entry of its disk.
    if (props.empty() && devType(*folder) == "partition") {
        props = udevProperties(system, fs::path(*folder).parent_path().string());
    }
    auto value = [&](const char* enc, const char* plain) {
        // The encoded value is preferred because it keeps the original characters; in the plain
        // one underscores stand in for blanks.
        if (props.count(enc)) return trim(decodeUdev(props[enc]));
        std::string v = props[plain];
        for (char& c : v) {
            if (c == '_') c = ' ';
        }
        return trim(v);
    };
    std::string vendor = value("ID_VENDOR_ENC", "ID_VENDOR");
    std::string model = value("ID_MODEL_ENC", "ID_MODEL");
    if (vendor.empty() && model.empty()) {
        const std::string disk =
            devType(*folder) == "partition" ? fs::path(*folder).parent_path().string() : *folder;
        // Vendor and model belong to the disk, so for a partition they are read one folder up.
        vendor = trim(readSystemLine(disk + "/device/vendor"));
        model = trim(readSystemLine(disk + "/device/model"));
    }
    std::string name = trim(vendor + " " + model);
    // The suffix is added before the serial number is tried, so a name made from the serial number
    // doesn't get it.
    if (!name.empty() && props["ID_BUS"] == "usb") name += " USB Device";
    if (name.empty()) name = value("", "ID_SERIAL");
    return name;
}

bool Eject_Device(SystemAccess& system, const std::string& identifier, bool noMessage) {
    auto node = nodeFolder(system, identifier);
    if (!node) return false;
    std::optional<std::string> disk;
    for (int round = 1; round <= kRounds; ++round) {
        const std::string type = devType(*node);
        if (type == "partition") {
            node = fs::path(*node).parent_path().string();
        } else if (type == "disk") {
            // Remembered so that only this disk is ejected later, even if the USB device carries
            // others, as a card reader may. Starting from the USB device itself leaves it unset,
            // and then all disks found below are ejected.
            disk = *node;
            node = usbDeviceAbove(system, *node);
            if (!node) return false;
        } else if (type == "usb_device") {
            const std::vector<std::string> disks = disk ? std::vector{*disk} : disksBelow(*node);
            if (disks.empty()) return false;
            for (const std::string& d : disks) {
                // The first disk that fails ends the call; disks already powered off before it
                // stay off.
                if (!ejectDisk(system, d, noMessage)) return false;
            }
            // A volume uses round 1 for itself, round 2 for its disk and round 3 for the USB
            // device, so the longest regular climb just meets the limit.
            return round <= 3;
        } else {
            return false;
        }
    }
    return false;
}

}  // namespace portiva
