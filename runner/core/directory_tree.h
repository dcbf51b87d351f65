// The runner's directory tree: the base directory and the folders below it.
//
// The base directory is the folder of the runner's program file unless the command line
// (`--base DIR`) or the environment variable TALDOR_BASEDIR names another. Every directory
// value is absolute, uses the native separator and ends with it. Defaults are folder names
// below the base directory ("DATEN/", "PROGS/", ...); as installations come from Windows, an
// existing folder whose name differs only in case is taken as it is spelt on disk. Five folders
// can be moved in the settings file, section [DIRECTORIES]: DATA, IMPORT, EXPORT, PICTURES and
// PRIVATE (whose default is the data folder). An override has its %NAME% references expanded,
// its backslashes turned into separators, and is taken relative to the base directory unless
// absolute; it is not upper-cased, since the file system here tells case apart. An override
// "X:\…" is read through the drive letters of [DRIVES] (drive_map.h).
// Pure functions over the caller's globals; they read the file system but change nothing.
#pragma once

#include <optional>
#include <string>

#include "runner/core/runner_globals.h"
#include "runner/util/ini_access.h"

namespace portiva {

// The base directory: `argument` when given, else TALDOR_BASEDIR when set, else the folder of
// the running program. Absolute, with a trailing separator.
std::string resolveBaseDirectory(const std::optional<std::string>& argument);

// Sets `basedir` and every directory global to its default below it.
void setDefaultDirectories(RunnerGlobals& globals, const std::string& baseDirectory);

// Reads the overrides of [DIRECTORIES] in the order DATA, IMPORT, EXPORT, PICTURES, PRIVATE.
void applyDirectoryOverrides(RunnerGlobals& globals, const IniAccess& ini);

// A directory value as described above: expanded, native separators, absolute, trailing "/".
std::string directoryValue(const std::string& baseDirectory, const std::string& value);

// The path of `name` inside `dir`: an existing entry spelt in any case, else `name` as given.
std::string findNoCase(const std::string& dir, const std::string& name);

}  // namespace portiva
