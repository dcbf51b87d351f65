// Interim directory check of the runner's start, until the system services' `ChkDir4Err`
// takes its place: a folder that exists passes; a missing one is created when allowed, else it
// fails. No messages. Replace the calls in taldor_init.cpp with `ChkDir4Err` without messages
// and remove this file.
#pragma once

#include <string>

namespace portiva {

bool checkDirectoryQuietly(const std::string& path, bool create);

}  // namespace portiva
