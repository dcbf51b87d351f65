// Drive letters of the installation on a system without drive letters.
//
// The settings file maps them: section [DRIVES], key = the letter, value = an absolute folder.
// The network drives of the installation are the entries "MAP_" + letter of [DIRECTORIES], a
// multi-value line of network path ("\\server\share\folder"), optional user name
// ("DOMAIN\user" or "user") and optional password. A letter with such an entry and no folder
// of its own stands for the folder where the desktop's user-space mounts put the share
// (`$XDG_RUNTIME_DIR/gvfs/smb-share:server=…,share=…`), which is where the default mount
// command (`gio mount`) mounts it. A path text "X:\a\b" is read as the letter's folder
// followed by "a/b". The settings file is read at each call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runner/util/ini_access.h"

namespace portiva {

// The letter of "E", "e:", "E:\…"; nothing for any other text.
std::optional<char> driveLetter(std::string_view text);

// True when the text begins with a letter, ":" and a backslash or slash.
bool hasDrivePrefix(std::string_view path);

struct ShareEntry {
    std::string host, share, rest;  // "\\host\share\rest" (rest without leading separator)
    std::string user, domain, password;
    // "smb://host/share/rest"
    std::string url() const;
};

class DriveMap {
  public:
    // runtimeDirectory: the user's runtime folder (XDG_RUNTIME_DIR) when not given.
    explicit DriveMap(IniAccess ini, std::optional<std::string> runtimeDirectory = std::nullopt);

    // The letter's folder with a trailing "/", nothing when the letter is not mapped.
    std::optional<std::string> folder(char letter) const;
    // The letter's network drive entry when it names a network path ("\\…").
    std::optional<ShareEntry> share(char letter) const;
    // "X:\a\b" through the map; any other text (or an unmapped letter) with its backslashes
    // turned into "/" only.
    std::string mapPath(std::string_view path) const;

    // The mount command's words: [DRIVES] MOUNT, default "gio mount {share}".
    std::string mountCommand() const;

    const IniAccess& ini() const { return ini_; }

  private:
    IniAccess ini_;
    std::string runtime_;
};

}  // namespace portiva
