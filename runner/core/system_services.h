// The system services of the procedure library on the runner's context, and their names in
// the expression engine.
//
// The operations themselves live in runner/util behind the context's `SystemAccess` (fake
// system roots in tests); these entry points give them the context's settings file, drive map,
// UI port and session. `registerSystemFunctions` makes each one callable from filters, layouts
// and `portiva-eval` under its own name, with the platform's argument rules: missing optional
// arguments and ones of the wrong kind take their defaults; a required argument of the wrong
// kind gives the operation's failure result (`CheckDrive(5)` is −1), as each operation
// catches its own failures.
#pragma once

#include <string>

#include "runner/util/registry_keys.h"
#include "xbase/functions/functions.h"

namespace portiva {

class RunnerContext;

// `ChkDir4Err` (directory_check.h) with the context's drives, settings file and UI port:
// false when the directory exists at the end, true when it is missing.
bool ChkDir4Err(RunnerContext& context, const std::string& directory, bool create, bool noMessage);

// The installation's registry key: the folder [DIRECTORIES] REGISTRY of the settings file,
// else /etc/taldorsys (under the system root).
RegistryKeys registryKeys(RunnerContext& context);

void registerSystemFunctions(xbase::FunctionRegistry& registry, RunnerContext& context);

}  // namespace portiva
