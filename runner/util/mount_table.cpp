/*
 * Parses mount tables into entries and looks folders up in them. Each line is split at blanks
 * first and the octal escapes are undone afterwards, so that an escaped blank stays inside its
 * name. Mount points and the folders asked for go through the same `mountPointName`, which is what
 * lets both lookups compare plain strings.
 */
#include "runner/util/mount_table.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace portiva {
namespace {

// "\040" and the other octal escapes of the tables.
std::string unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape needs three octal digits after the backslash; one that ends the field still
        // counts, as its last digit is at i + 3. Anything else keeps its backslash.
        const bool octal =
            field[i] == '\\' && i + 3 < field.size() &&
            field.substr(i + 1, 3).find_first_not_of("01234567") == std::string::npos;
        if (octal) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

std::string mountPointName(const std::string& folder) {
    std::string p = std::filesystem::path(folder).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::vector<MountEntry> readMountTable(const std::string& path) {
    std::vector<MountEntry> table;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string device, point, type;
        // Lines with fewer than three words, blank ones among them, are skipped; words after the
        // type are ignored.
        if (!(words >> device >> point >> type) || device.starts_with('#')) continue;
        table.push_back({unescape(device), mountPointName(unescape(point)), type});
    }
    return table;
}

std::optional<MountEntry> mountHolding(const std::vector<MountEntry>& table,
                                       const std::string& folder) {
    const std::string f = mountPointName(folder);
    std::optional<MountEntry> best;
    for (const MountEntry& e : table) {
        const std::string& m = e.mountPoint;
        // The "/" required after the prefix keeps "/mnt/database" from being held by "/mnt/data".
        const bool holds =
            f == m || m == "/" || (f.starts_with(m) && f.size() > m.size() && f[m.size()] == '/');
        // The later of two entries at the same point is the one in effect (mounted over).
        if (holds && (!best || m.size() >= best->mountPoint.size())) best = e;
    }
    return best;
}

std::optional<MountEntry> mountAt(const std::vector<MountEntry>& table, const std::string& folder) {
    const std::string f = mountPointName(folder);
    std::optional<MountEntry> found;
    // Runs to the end on purpose: a later mount at the same point replaces the earlier one.
    for (const MountEntry& e : table) {
        if (e.mountPoint == f) found = e;
    }
    return found;
}

}  // namespace portiva
