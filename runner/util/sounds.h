// `Play_Sound`: a sound played without waiting, through the desktop's sound player.
//
//   contains ".WAV" (any case)  that file; a text without a folder ("\" or "/") is taken from
//                               the system folder `sysdir`, "X:\…" through the drive map
//   begins with a digit         the file of that name plus ".WAV" (in the current folder)
//   one other character c       the system sound "S" + c, as the sound theme names it:
//                               "*" dialog-information, "!" dialog-warning, "?" dialog-question,
//                               "H" dialog-error, any other "bell"
//   anything else               nothing
// Files are found in any letter case and played with the first of pw-play, paplay and aplay
// that is installed, theme sounds with canberra-gtk-play. Errors are ignored: a missing file or
// player plays nothing. Returns the command started (empty when none), for the callers' tests.
#pragma once

#include <string>
#include <vector>

#include "runner/util/drive_map.h"
#include "runner/util/system_access.h"

namespace portiva {

std::vector<std::string> Play_Sound(SystemAccess& system, const DriveMap& drives,
                                    const std::string& text, const std::string& sysdir);

}  // namespace portiva
