// `Close_Windows`: ending the user's session or the computer's run, through systemd.
//
// The mode is a text "0" to "15" made of the bits 1 shut down, 2 restart, 4 force, 8 power
// off: a restart bit gives `systemctl reboot`, a shut-down or power-off bit `systemctl
// poweroff`, neither `loginctl terminate-session` of the runner's session ($XDG_SESSION_ID,
// else `loginctl terminate-user` of the user). Force adds `--check-inhibitors=no` to systemctl
// (inhibitors of other programs are not waited for). Any other mode text asks for nothing:
// a mistyped mode never shuts a cash point down. The command is started without waiting.
// Returns the command started, empty when none.
#pragma once

#include <string>
#include <vector>

#include "runner/util/system_access.h"

namespace portiva {

// The command for a mode, empty for a bad mode text.
std::vector<std::string> sessionEndCommand(const std::string& mode, const std::string& sessionId,
                                           unsigned userId);

std::vector<std::string> Close_Windows(SystemAccess& system, const std::string& mode);

}  // namespace portiva
