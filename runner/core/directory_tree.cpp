/*
 * Turns folder names and settings values into absolute directory strings and stores them in the
 * globals. Most values pass through `directoryValue`, which cleans the text, matches relative
 * parts against the folders on disk and lets `absoluteFrom` build the final path.
 * `setDefaultDirectories` has to run before `applyDirectoryOverrides`: the overrides are resolved
 * against `basedir`, and a missing one keeps the value already in the globals.
 */
#include "runner/core/directory_tree.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "runner/util/byte_text.h"
#include "runner/util/drive_map.h"
#include "runner/util/env_string.h"

namespace portiva {
namespace {

// An empty path becomes "/"; one that already ends in "/" comes back unchanged.
std::string withSeparator(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string absoluteFrom(const std::string& base, const std::string& path) {
    namespace fs = std::filesystem;
    // Normalising works on the text alone, so ".." is removed without asking the disk: "/a/b/" and
    // "../c" give "/a/c/".
    fs::path p = path.starts_with('/') ? fs::path(path) : fs::path(base) / path;
    return withSeparator(p.lexically_normal().string());
}

// Each part of a relative path matched without regard to case where the folder exists.
std::string relativeNoCase(const std::string& base, const std::string& relative) {
    // `dir` walks down the disk in its real spelling while `out` collects the same parts relative
    // to `base`. With Daten/Filiale on disk, "daten/filiale" gives "Daten/Filiale/".
    std::string dir = base;
    std::string out;
    std::size_t pos = 0;
    while (pos < relative.size()) {
        auto slash = relative.find('/', pos);
        if (slash == std::string::npos) slash = relative.size();
        const std::string part = relative.substr(pos, slash - pos);
        // Doubled and trailing slashes yield empty parts, which are skipped.
        if (!part.empty()) {
            const std::string found = findNoCase(dir, part);
            // Cutting at `dir.size()` needs `dir` to end in "/"; otherwise the part keeps a
            // leading slash and the result reads as an absolute path.
            const std::string spelt = found.substr(dir.size());
            dir = withSeparator(found);
            out += spelt + "/";
        }
        pos = slash + 1;
    }
    return out;
}

}  // namespace

std::string findNoCase(const std::string& dir, const std::string& name) {
    const std::string folder = withSeparator(dir);
    // The exact spelling wins over entries that differ only in case; failing that, the first match
    // in directory order is taken.
    if (::access((folder + name).c_str(), F_OK) == 0) return folder + name;
    if (DIR* d = ::opendir(folder.c_str())) {
        std::string match;
        while (const dirent* e = ::readdir(d)) {
            if (equalsNoCase(e->d_name, name)) {
                match = e->d_name;
                break;
            }
        }
        ::closedir(d);
        if (!match.empty()) return folder + match;
    }
    return folder + name;
}

std::string resolveBaseDirectory(const std::optional<std::string>& argument) {
    std::string base;
    // An empty argument or variable counts as not given.
    if (argument && !argument->empty()) {
        base = *argument;
    } else if (const char* env = std::getenv("TALDOR_BASEDIR"); env && *env) {
        base = env;
    } else {
        char exe[PATH_MAX];
        // `readlink` adds no terminating zero, so the string is built from the returned length. On
        // failure the current directory stands in.
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        base = n > 0 ? std::filesystem::path(std::string(exe, static_cast<std::size_t>(n)))
                           .parent_path()
                           .string()
                     : std::filesystem::current_path().string();
    }
    return absoluteFrom(std::filesystem::current_path().string(), base);
}

std::string directoryValue(const std::string& baseDirectory, const std::string& value) {
    std::string path = ExpEnvString(trim(value));
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // An absolute value skips the case matching and keeps its spelling.
    if (path.starts_with('/')) return absoluteFrom("/", path);
    return absoluteFrom(baseDirectory, relativeNoCase(baseDirectory, path));
}

void setDefaultDirectories(RunnerGlobals& g, const std::string& baseDirectory) {
    g.basedir = withSeparator(baseDirectory);
    const struct {
        std::string RunnerGlobals::*member;
        const char* name;
    } defaults[] = {
        {&RunnerGlobals::progdir, "PROGS"},   {&RunnerGlobals::sysdir, "SYS"},
        {&RunnerGlobals::hlpdir, "HLP"},      {&RunnerGlobals::repdir, "REPORTS"},
        {&RunnerGlobals::tmpdir, "TEMP"},     {&RunnerGlobals::logdir, "LOG"},
        {&RunnerGlobals::formdir, "FORMS"},   {&RunnerGlobals::libdir, "LIBS"},
        {&RunnerGlobals::labdir, "LABELS"},   {&RunnerGlobals::datdir, "DATEN"},
        {&RunnerGlobals::impdir, "IMPORT"},   {&RunnerGlobals::expdir, "EXPORT"},
        {&RunnerGlobals::picdir, "PICTURES"}, {&RunnerGlobals::bakdir, "BAK"},
        {&RunnerGlobals::fontdir, "FONTS"},   {&RunnerGlobals::posdir, "POSFORMS"},
    };
    for (const auto& d : defaults)
        g.*d.member = directoryValue(g.basedir, d.name);
    // Only a starting value: `applyDirectoryOverrides` sets it again from the data folder in force
    // by then.
    g.prvdir = g.datdir;
}

void applyDirectoryOverrides(RunnerGlobals& g, const IniAccess& ini) {
    const DriveMap drives(ini);
    auto read = [&](const char* key, const std::string& current) {
        const std::string value = ini.Get_IniVal("DIRECTORIES", key);
        if (value.empty()) return current;
        // The drive letter must be mapped first, as "X:\..." does not start with "/" and would end
        // up below the base directory.
        return directoryValue(g.basedir, hasDrivePrefix(value) ? drives.mapPath(value) : value);
    };
    g.datdir = read("DATA", g.datdir);
    g.impdir = read("IMPORT", g.impdir);
    g.expdir = read("EXPORT", g.expdir);
    g.picdir = read("PICTURES", g.picdir);
    // Read after DATA, so that without a PRIVATE entry the overridden data folder is used.
    g.prvdir = read("PRIVATE", g.datdir);
}

}  // namespace portiva
