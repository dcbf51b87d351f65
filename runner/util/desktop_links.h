// `GoUrl` and `ShowEmail`: handing addresses and files to the desktop's default programs
// through the UI port (which opens them with the desktop services).
//
// The target of `GoUrl` is an address with a scheme ("https://…", "mailto:…") or a file or
// folder (a "X:\…" path read through the drive map, a relative one taken in `directory`),
// which is opened as a file URL. Only opening exists here: the actions "OPEN", "EXPLORE" and
// an empty one open; any other action ("PRINT", "EDIT") is refused. Parameters belong to
// programs started as targets, which this form of `GoUrl` does not do (`LaunchApp` does).
// Results as the shell's open function gives them: 42 when a program took the target, 2 for a
// file that does not exist, 31 when nothing could open it, −1 for an empty target.
#pragma once

#include <string>

#include "runner/util/drive_map.h"
#include "runner/util/user_interface_port.h"

namespace portiva {

int GoUrl(UserInterfacePort& ui, const DriveMap& drives, const std::string& target,
          const std::string& action, const std::string& directory);

// The address `ShowEmail` opens: "mailto:" + recipient + "?Subject=" + subject + "&Body=" +
// body, subject and body URL-encoded with every "+" turned back into a blank.
std::string emailAddress(const std::string& recipient, const std::string& subject,
                         const std::string& body);

int ShowEmail(UserInterfacePort& ui, const DriveMap& drives, const std::string& recipient,
              const std::string& subject, const std::string& body, const std::string& directory);

}  // namespace portiva
