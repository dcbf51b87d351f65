/*
 * Turns a mode text into the words of a systemd command in sessionEndCommand and hands them to the
 * command runner in Close_Windows, which reports the command only if it started.
 */
#include "runner/util/session_end.h"

#include <unistd.h>

#include <cstdlib>

#include "runner/util/byte_text.h"

namespace portiva {

std::vector<std::string> sessionEndCommand(const std::string& mode, const std::string& sessionId,
                                           unsigned userId) {
    const std::string m = trim(mode);
    // With at most two digits, stoi can neither throw nor overflow; "007" is refused for its
    // length.
    if (m.empty() || m.size() > 2 || m.find_first_not_of("0123456789") != std::string::npos) {
        return {};
    }
    const int bits = std::stoi(m);
    if (bits > 15) return {};
    std::vector<std::string> argv;
    // Restart is tested first and wins: 15 has all four bits set and still reboots.
    if (bits & 2) {
        argv = {"systemctl", "reboot"};
    } else if (bits & (1 | 8)) {
        argv = {"systemctl", "poweroff"};
    } else if (!sessionId.empty()) {
        return {"loginctl", "terminate-session", sessionId};
    } else {
        return {"loginctl", "terminate-user", std::to_string(userId)};
    }
    if (bits & 4) argv.push_back("--check-inhibitors=no");
    return argv;
}

std::vector<std::string> Close_Windows(SystemAccess& system, const std::string& mode) {
    const char* session = std::getenv("XDG_SESSION_ID");
    const auto argv = sessionEndCommand(mode, session ? session : "", ::getuid());
    if (argv.empty() || !system.commands().start(argv)) return {};
    return argv;
}

}  // namespace portiva
