// Files that match a name with wildcards.
//
// "*" and "?" in the last part of the path, letters in either case (as the installation's
// Windows programs match), a leading "." matched only by a pattern that begins with "." too.
#pragma once

#include <string>
#include <vector>

namespace portiva {

// The paths of the matching entries in name order; only regular files when `filesOnly`.
std::vector<std::string> matchingFiles(const std::string& pattern, bool filesOnly);

}  // namespace portiva
