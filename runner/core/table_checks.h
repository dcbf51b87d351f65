// Checks on tables that the caller has open in a session, named by their alias.
//
// `CheckField` asks whether a table has a field (of a type), `CheckIndex` whether its
// structural index has a tag (read from the .CDX at the time of the call); `UnUse` closes tables
// that are open; `AnyChanges` compares the current record with the caller's working copy in the
// memory variables of the same names (as a scatter to variables makes it). They borrow the session
// and never open a table themselves. Used by the runner's one thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "xbase/session/session.h"

namespace portiva {

// True when the table (the current one for an empty alias) is open and has the field, of the
// type letter when one is given (either case).
bool CheckField(xbase::Session& session, std::string_view field, std::string_view alias = {},
                std::string_view type = {});

// True when the table (the current one for an empty alias) is open and one of the first 99
// tags of its structural index has the name (either case).
bool CheckIndex(xbase::Session& session, std::string_view tag, std::string_view alias = {});

// Closes each of these tables that is open.
void UnUse(xbase::Session& session, std::span<const std::string> aliases);

// True when a field of the current record other than a memo differs from the variable of the
// same name. Texts compare without their trailing blanks, so a working copy that was trimmed
// is no change; a text that became shorter is one. Error 12 when a variable is missing;
// false when the alias is not open.
bool AnyChanges(xbase::Session& session, std::string_view alias);

}  // namespace portiva
