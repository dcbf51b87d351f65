// Reading received messages with GMime: the header block, and the attachments saved to a
// folder under their own (made safe) file names.
//
// A malformed message is read as far as GMime gets; a message it cannot read at all gives
// nothing. GMime is initialised once per process on first use and never shut down (its own
// state, not ours). Names come back in Windows-1252. Safe from one thread at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portiva {

// The bytes up to the first empty line (the header block with its line ends), or all.
std::string headerBlock(std::string_view message);

struct SavedAttachments {
    std::vector<std::string> names;  // as saved, in the order of the message
    bool writeFailed = false;
};

// Every part with a file name, or marked as an attachment, decoded into `folder` (created when
// missing); an empty folder only lists the names. Nothing when GMime cannot read the message.
std::optional<SavedAttachments> saveAttachments(std::string_view message,
                                                const std::string& folder);

// A header value with its RFC 2047 words decoded, in UTF-8 (for a terminal).
std::string decodedHeaderText(std::string_view raw);

// A file name that stays inside its folder: no path, no control characters, not "." or "..".
std::string safeFileName(std::string_view name, std::size_t index);

}  // namespace portiva
