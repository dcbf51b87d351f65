// Mounting the network drive of a letter ("MAP_" entry of the settings file, drive_map.h).
//
// The mount command is [DRIVES] MOUNT of the settings file, default "gio mount {share}": words
// separated by blanks, run without a shell; "{share}" stands for the share's address
// ("smb://host/share/folder") and "{dir}" for the letter's folder. The user name, the domain
// and the password go to the command's standard input, one per line (what `gio mount` asks
// for), and never onto its command line, into a log or into an error text. The command may
// take `SystemAccess::mountTimeoutMs`; then it is killed and the mount counts as failed.
#pragma once

#include <string>
#include <vector>

#include "runner/util/drive_map.h"
#include "runner/util/system_access.h"

namespace portiva {

// The words of the mount command for the letter's share; empty when the letter has no share.
std::vector<std::string> mountCommandFor(const DriveMap& map, char letter);

// Runs the mount command; true when it ended with exit code 0.
bool mountShare(SystemAccess& system, const DriveMap& map, char letter);

}  // namespace portiva
