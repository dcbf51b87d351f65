/*
 * Chooses a sound from a short text and starts a player for it. Play_Sound tells file names from
 * theme sounds: files go through playFile, which settles the letter case with existingFile and
 * takes the first player installed, while a single character gets its name from themeSound. A step
 * that fails gives an empty command.
 */
#include "runner/util/sounds.h"

#include <dirent.h>

#include <filesystem>

#include "runner/util/byte_text.h"

namespace portiva {
namespace {

// The file in any letter case; empty when there is none.
std::string existingFile(const std::string& path) {
    std::error_code ec;
    // The exact name is tried first; only then is the folder read, where the last match wins if
    // several names differ in case alone.
    if (std::filesystem::is_regular_file(path, ec)) return path;
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string found;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            if (equalsNoCase(e->d_name, name)) found = dir + "/" + e->d_name;
        }
        ::closedir(d);
    }
    return found;
}

std::string themeSound(char c) {
    switch (upperChar(c)) {
        case '*':
            return "dialog-information";
        case '!':
            return "dialog-warning";
        case '?':
            return "dialog-question";
        case 'H':
            return "dialog-error";
        default:
            return "bell";
    }
}

std::vector<std::string> playFile(SystemAccess& system, const std::string& path) {
    const std::string file = existingFile(path);
    if (file.empty()) return {};
    for (const char* player : {"pw-play", "paplay", "aplay"}) {
        if (system.commands().available(player)) {
            std::vector<std::string> argv = {player};
            if (std::string(player) == "aplay") argv.push_back("-q");
            argv.push_back(file);
            // The first installed player decides: if it fails to start, the next one is not tried.
            return system.commands().start(argv) ? argv : std::vector<std::string>{};
        }
    }
    return {};
}

}  // namespace

std::vector<std::string> Play_Sound(SystemAccess& system, const DriveMap& drives,
                                    const std::string& text, const std::string& sysdir) {
    const std::string t = trim(text);
    if (t.empty()) return {};
    // Tested before the digit rule, so "5.wav" does not become "5.wav.WAV".
    if (upper(t).find(".WAV") != std::string::npos) {
        const bool inFolder = t.find('\\') != std::string::npos || t.find('/') != std::string::npos;
        // sysdir is joined as it stands and has to end with a slash.
        return playFile(system, inFolder ? drives.mapPath(t) : sysdir + t);
    }
    // A single digit ends here too and never reaches the theme sounds.
    if (t[0] >= '0' && t[0] <= '9') return playFile(system, drives.mapPath(t + ".WAV"));
    if (t.size() == 1) {
        std::vector<std::string> argv = {"canberra-gtk-play", "-i", themeSound(t[0])};
        if (!system.commands().available(argv[0]) || !system.commands().start(argv)) return {};
        return argv;
    }
    return {};
}

}  // namespace portiva
