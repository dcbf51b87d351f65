// Creating a shared table that every process of the installation creates when it is missing
// (the high-mark table, the preferences table), so that two processes doing it at the same
// moment can neither see a half-written header nor empty each other's file: the table is
// written whole under a temporary name beside it and then linked to its name, which succeeds
// for one process only; the others find it made. Plain layout, no memo fields.
#pragma once

#include <string>

#include "xbase/session/session.h"

namespace portiva {

// Creates the table at path unless a file of that name (in any letter case) exists; returns
// the path of the table that is there now.
std::string createTableOnce(xbase::Session& session, const std::string& path, const char* fields);

}  // namespace portiva
