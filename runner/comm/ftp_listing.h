// Remote directory listings: the entries of an MLSD answer or of a LIST answer in the Unix or
// the Windows server format, and the name patterns of a directory search.
//
// A listing is the text the server sent on the data connection, lines ended by CR LF or LF.
// Lines that are no entry (a "total" line, the folder itself and its parent, anything that fits
// no format) are left out. Names stay as the server sent them (bytes on the wire); the caller
// converts them. Times are calendar readings without a zone change: MLSD gives universal time,
// LIST the server's local time. Pure functions, safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/util/calendar.h"

namespace portiva {

// Attribute bits of a directory entry, as the Windows find record numbers them.
namespace ftpattr {
inline constexpr std::uint32_t kReadOnly = 0x01;
inline constexpr std::uint32_t kDirectory = 0x10;
inline constexpr std::uint32_t kNormal = 0x80;
}  // namespace ftpattr

// One row of `aFtpDir`: name, size (the low 32 bits), attribute bits, time of last change.
struct FtpDirEntry {
    std::string name;
    std::uint32_t size = 0;
    std::uint32_t attributes = ftpattr::kNormal;
    DateTimeMs modified = kEmptyDateTime;

    bool operator==(const FtpDirEntry&) const = default;
};

// The entries of an MLSD answer (RFC 3659 facts type, size, modify, perm).
std::vector<FtpDirEntry> parseMlsdListing(std::string_view text);

// The entries of a LIST answer; each line is read as the Unix format ("-rw-r--r-- 1 o g 12
// Mar 5 17:04 name") or the Windows format ("03-05-14  05:04PM  <DIR>  name"). A Unix line
// without a year is of the current year, or of the year before when that would lie more than a
// day in the future (`today` is the server's date as the client believes it).
std::vector<FtpDirEntry> parseListListing(std::string_view text, JulianDay today);

// One line of either LIST format; nothing for a line that is no entry.
std::optional<FtpDirEntry> parseListLine(std::string_view line, JulianDay today);

// The file-name pattern of a directory search: "*" any run of characters, "?" one character,
// letters without regard to case; "*.*" and the empty pattern match every name, as on the
// cash points' systems.
bool matchesFilePattern(std::string_view name, std::string_view pattern);

}  // namespace portiva
