// The lookup pattern of the merchandise procedures: find one record of a code table by its key
// and make a text of it.
//
// The table is used as `UsedTable` does it: borrowed when the caller has it open (ordered by
// the tag for the search, its order and record pointer put back afterwards), otherwise opened
// shared and read-only under the tag and closed again — unless `leaveOpen`, for the lookups
// whose table stays open for the next call. The search is exact (the whole key must match,
// trailing blanks aside) or follows the session's comparison mode (a text code matches the
// first key that begins with it); the session's mode itself is never changed. The caller's
// current work area is selected again in every case.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "xbase/expr/value.h"
#include "xbase/session/work_area.h"

namespace portiva {

class RunnerContext;

struct LookupTable {
    const char* table;
    const char* tag;
    bool exact = true;
    bool leaveOpen = false;
};

// What a lookup does when its table cannot be opened (missing file, tag or index).
enum class Unopenable {
    EmptyText,  // the lookup answers with the empty text
    Raise,      // the error goes on to the process-wide handler
};

using RecordText = std::function<std::string(xbase::WorkArea&)>;

// The text `read` makes of the record found for `key`; nothing when no record has the key;
// the empty text when the table cannot be opened and `unopenable` says so.
std::optional<std::string> lookupRecord(RunnerContext& ctx, const LookupTable& table,
                                        const xbase::Value& key, const RecordText& read,
                                        Unopenable unopenable = Unopenable::Raise);

// One field of the record found for `key`, as stored; nothing when no record has the key.
std::optional<xbase::Value> lookupField(RunnerContext& ctx, const LookupTable& table,
                                        const xbase::Value& key, const char* field);

// A field of the current record: trimmed, or as stored.
std::string trimmedField(xbase::WorkArea& area, const char* field);
std::string storedField(xbase::WorkArea& area, const char* field);

}  // namespace portiva
