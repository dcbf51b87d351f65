/*
 * Translates drive letters and "X:\" paths into folders, with the settings file as the source. A
 * letter's own [DRIVES] folder comes first; failing that, the folder is composed from its MAP_
 * entry and the runtime folder. mapPath builds on both and falls back to plain slash conversion.
 * The runtime folder is fixed at construction, while settings are looked up on each call.
 */
#include "runner/util/drive_map.h"

#include <cstdlib>

#include "runner/util/byte_text.h"

namespace portiva {
namespace {

std::string slashes(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    return s;
}

std::string lower(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string withSlash(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

}  // namespace

// Accepts one letter, optionally followed by ":" and one separator, and returns it in upper case:
// "e:" gives E. "EF" fails because its second character is not a colon.
std::optional<char> driveLetter(std::string_view text) {
    text = trimView(text);
    if (text.empty() || text.size() > 3) return std::nullopt;
    const char c = upperChar(text[0]);
    if (c < 'A' || c > 'Z') return std::nullopt;
    if (text.size() >= 2 && text[1] != ':') return std::nullopt;
    if (text.size() == 3 && text[2] != '\\' && text[2] != '/') return std::nullopt;
    return c;
}

bool hasDrivePrefix(std::string_view path) {
    return path.size() >= 3 && driveLetter(path.substr(0, 1)) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

// User, domain and password are left out of the URL, which ends up among the mount command's
// arguments.
std::string ShareEntry::url() const {
    std::string u = "smb://" + host + "/" + share;
    if (!rest.empty()) u += "/" + slashes(rest);
    return u;
}

DriveMap::DriveMap(IniAccess ini, std::optional<std::string> runtimeDirectory)
    : ini_(std::move(ini)) {
    if (runtimeDirectory) {
        runtime_ = *runtimeDirectory;
    } else if (const char* env = std::getenv("XDG_RUNTIME_DIR"); env && *env) {
        runtime_ = env;
    }
}

std::optional<std::string> DriveMap::folder(char letter) const {
    const std::string value = trim(ini_.Get_IniVal("DRIVES", std::string(1, letter)));
    if (!value.empty()) return withSlash(slashes(value));
    const auto entry = share(letter);
    if (!entry || runtime_.empty()) return std::nullopt;
    // Server and share are lowered here but not in url(). With runtime folder /run/user/0,
    // \\SRV01\Kasse gives /run/user/0/gvfs/smb-share:server=srv01,share=kasse/.
    std::string f = withSlash(runtime_) + "gvfs/smb-share:server=" + lower(entry->host) +
                    ",share=" + lower(entry->share) + "/";
    if (!entry->rest.empty()) f = withSlash(f + slashes(entry->rest));
    return f;
}

std::optional<ShareEntry> DriveMap::share(char letter) const {
    IniField fields[3] = {std::string(), std::string(), std::string()};
    if (!ini_.Get_Multi_Ini("DIRECTORIES", std::string("MAP_") + letter, fields)) {
        return std::nullopt;
    }
    std::string path = std::get<std::string>(fields[0]);
    if (!path.starts_with("\\\\")) return std::nullopt;
    while (path.ends_with('\\'))
        path.pop_back();
    ShareEntry e;
    const std::string_view p = std::string_view(path).substr(2);
    const auto hostEnd = p.find('\\');
    e.host = std::string(p.substr(0, hostEnd));
    if (e.host.empty() || hostEnd == std::string_view::npos) return std::nullopt;
    const std::string_view afterHost = p.substr(hostEnd + 1);
    const auto shareEnd = afterHost.find('\\');
    e.share = std::string(afterHost.substr(0, shareEnd));
    if (e.share.empty()) return std::nullopt;
    if (shareEnd != std::string_view::npos) e.rest = std::string(afterHost.substr(shareEnd + 1));
    const std::string user = std::get<std::string>(fields[1]);
    if (const auto sep = user.find('\\'); sep != std::string::npos) {
        e.domain = user.substr(0, sep);
        e.user = user.substr(sep + 1);
    } else {
        e.user = user;
    }
    e.password = std::get<std::string>(fields[2]);
    return e;
}

std::string DriveMap::mapPath(std::string_view path) const {
    if (hasDrivePrefix(path)) {
        if (const auto f = folder(*driveLetter(path.substr(0, 1)))) {
            // folder() ends in "/" and the first three characters "X:\" are cut off, so the parts
            // join with one separator. With E on /media/stick, E:\EXPORT\a becomes
            // /media/stick/EXPORT/a.
            return *f + slashes(path.substr(3));
        }
    }
    return slashes(path);
}

std::string DriveMap::mountCommand() const {
    const std::string configured = trim(ini_.Get_IniVal("DRIVES", "MOUNT"));
    return configured.empty() ? "gio mount {share}" : configured;
}

}  // namespace portiva
