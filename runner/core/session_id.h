// The runner's session identifier `gc_session`: an underscore and nine base-36 characters made
// from the date and time of the process start, unique among all starts on the machine.
//
// The nine characters count milliseconds since 1 January 2000 (enough until the year 5000).
// Two processes starting in the same millisecond must still differ, so the last value handed
// out is kept in a small sequence file in the system's temporary folder, read and advanced
// under an exclusive lock: each start takes the later of "now" and "last + 1". Should the file
// be unusable, the process id is mixed into the low digits instead.
#pragma once

#include <cstdint>
#include <string>

namespace portiva {

// `sequenceFile` empty: the machine-wide file in the temporary folder.
std::string makeSessionId(const std::string& sequenceFile = {});

// The nine-character code of a count of milliseconds, with the underscore.
std::string sessionIdOf(std::uint64_t milliseconds);

}  // namespace portiva
