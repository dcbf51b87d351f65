// `ChkDir4Err`: does a directory exist, and can it be made to exist?
//
//  1. The drive type is fixed (3) unless the path begins with a letter and ":\", then it is
//     `CheckDrive` of that letter; such a path is read through the drive map.
//  2. An existing directory: false.
//  3. With a settings file and a drive type below 1 (no drive, no medium): the letter's
//     network drive ("MAP_" entry) is mounted through the mount command (share_mount.h) and
//     the type taken again. A failing mount is passed over. Existing now: false.
//  4. Without the create flag, or with the drive type still below 1: the message
//     "Schwerer Fehler; Verzeichnis fehlt: " + directory for 10 seconds (unless the no-message
//     flag is set), and true.
//  5. The directory is created with its parents; when that fails, "FEHLER: Verzeichnis kann
//     nicht angelegt werden:", CR and the directory for 10 seconds (unless no-message).
//  6. A directory that still does not exist is missing: true, with "Schwerer Fehler;
//     Verzeichnis fehlt: " + directory for 10 seconds unless the no-message flag is set. The
//     no-message flag only silences the message; it never turns a missing directory into an
//     existing one (the runner's start passes it for every directory and must learn that one
//     could not be created).
//  7. False.
// Messages go to the status window of the UI port. Never throws.
#pragma once

#include <string>

#include "runner/util/drives.h"
#include "runner/util/user_interface_port.h"

namespace portiva {

// settingsKnown: the settings file exists (otherwise step 3 is left out).
bool ChkDir4Err(SystemAccess& system, const Drives& drives, bool settingsKnown,
                UserInterfacePort& ui, const std::string& directory, bool create, bool noMessage);

}  // namespace portiva
