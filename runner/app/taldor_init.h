// The second stage of the runner's start (`Taldor_Init`): range filters, the directory checks,
// the settings file's overrides and globals, the search path and the data folder as the current
// directory. True when every step completed; a required folder that is missing (PROGS, SYS, the
// data folder) or a folder that cannot be created ends it with false.
#pragma once

#include <string>
#include <vector>

#include "runner/core/runner_context.h"

namespace portiva {

// `settingsFile` is the file the start located. On success `searchPath` holds the folders in
// the order datdir, basedir, progdir, sysdir, repdir, labdir, libdir.
bool Taldor_Init(RunnerContext& context, const std::string& settingsFile,
                 std::vector<std::string>& searchPath);

}  // namespace portiva
