/*
 * Keeps the current host in one pointer that scopes set and restore.
 */
#include "runner/core/runner_host.h"

#include "runner/core/runner_error.h"

namespace portiva {

namespace {
RunnerHost* current = nullptr;
}  // namespace

RunnerHost& host() {
    if (!current) throw RunnerError(kUserDefinedError, "Kein laufendes PORTIVA.", "HOST");
    return *current;
}

bool hasHost() {
    return current != nullptr;
}

// Remembering the previous host lets scopes nest; they must end in reverse order.
HostScope::HostScope(RunnerHost& host) : previous_(current) {
    current = &host;
}

HostScope::~HostScope() {
    current = previous_;
}

}  // namespace portiva
