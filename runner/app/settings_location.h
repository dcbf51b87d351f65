// Where the runner finds its settings file TILVERO.INI.
//
// In a remote graphical login (SSH_CONNECTION or XRDP_SESSION set, or a SESSIONNAME that
// contains "RDP") and unless the first parameter began with NOTS, the per-user file
// $XDG_DATA_HOME/TALDOR/TILVERO.INI comes first (XDG_DATA_HOME defaulting to
// ~/.local/share); its folder TALDOR is created when missing, errors ignored. When that gives
// no file, the base folder's TILVERO.INI (any case). Empty when neither exists: the runner does
// not start then. The environment is read through the given function, so tests set their own.
#pragma once

#include <functional>
#include <string>

namespace portiva {

using Environment = std::function<std::string(const char* name)>;

// The process's environment (an unset variable reads as empty).
std::string processEnvironment(const char* name);

bool remoteLogin(const Environment& env);

std::string locateSettingsFile(const std::string& baseDirectory, bool nots,
                               const Environment& env = processEnvironment);

}  // namespace portiva
