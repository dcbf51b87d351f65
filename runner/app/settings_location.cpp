/*
 * Chooses one settings path by trying the per-user file in a remote login and then the base
 * folder's file. The variables that decide this are read through the function passed in, so a
 * caller can replace the process environment entirely.
 */
#include "runner/app/settings_location.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "runner/core/directory_tree.h"

namespace portiva {

std::string processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // A string must not be built from a null pointer, so an unset variable becomes empty.
    return value ? value : "";
}

bool remoteLogin(const Environment& env) {
    return !env("SSH_CONNECTION").empty() || !env("XRDP_SESSION").empty() ||
           env("SESSIONNAME").find("RDP") != std::string::npos;
}

namespace {

std::string perUserFolder(const Environment& env) {
    std::string data = env("XDG_DATA_HOME");
    if (data.empty()) {
        const std::string home = env("HOME");
        // Without a home there is no per-user folder; the empty result sends the caller on to the
        // base folder.
        if (home.empty()) return {};
        data = home + "/.local/share";
    }
    // The text cannot be empty here, so looking at its last character is valid.
    if (data.back() != '/') data += '/';
    const std::string folder = data + "TALDOR/";
    std::error_code ignored;  // a folder that cannot be made leaves the base folder's file
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

bool exists(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), F_OK) == 0;
}

}  // namespace

std::string locateSettingsFile(const std::string& baseDirectory, bool nots,
                               const Environment& env) {
    if (!nots && remoteLogin(env)) {
        const std::string folder = perUserFolder(env);
        if (!folder.empty()) {
            const std::string own = findNoCase(folder, "TILVERO.INI");
            if (exists(own)) return own;
        }
    }
    const std::string base = findNoCase(baseDirectory, "TILVERO.INI");
    return exists(base) ? base : std::string();
}

}  // namespace portiva
