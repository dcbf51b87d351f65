// The runner's globals by name, for the expression engine and the command line.
//
// Every field of `RunnerGlobals` (directories, settings, switches, range filters) has an entry
// under its own name, compared without regard to case. Reading gives an engine value of the
// field's type (text, number with the session's decimals, logical, date); writing accepts only
// a value of the field's type, so an expression can never turn a number global into a text.
// The table is constant; the globals it reaches belong to the caller.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "runner/core/runner_globals.h"
#include "xbase/expr/value.h"

namespace portiva {

// The value of the global, or nothing when there is no global of that name.
std::optional<xbase::Value> readGlobal(const RunnerGlobals& globals, std::string_view name);

// The slot of a global in the table, for lookups that are repeated (a filter per record);
// nothing when there is no global of that name.
std::optional<std::size_t> globalSlot(std::string_view name);
// The value of the global in that slot, assigned in place.
void readGlobalSlot(const RunnerGlobals& globals, std::size_t slot, xbase::Value& out);

// Sets the global; Error 12 for an unknown name, Error 9 for a value of another type.
void writeGlobal(RunnerGlobals& globals, std::string_view name, const xbase::Value& value);

// The names of all globals, in lower case, in the order of their declaration.
std::vector<std::string_view> globalNames();

}  // namespace portiva
