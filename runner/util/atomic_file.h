// Whole-file reads and atomic whole-file replacement.
//
// A replacement writes the new bytes into a temporary file beside the target and renames it over
// the target, so that a reader in another process sees either the old or the new file, never a
// half-written one, and a crash leaves the old file intact. A target that exists but may not be
// written is left alone (the rename would otherwise bypass its permissions); a symbolic link is
// followed, so the link stays and its target is replaced. The new file keeps the old one's mode.
// Two processes that replace the same file at the same moment: the last rename wins.
#pragma once

#include <optional>
#include <string>

namespace portiva {

// The bytes of the file, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

// True when the bytes are on disk under the path.
bool replaceFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace portiva
