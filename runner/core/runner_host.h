// The running runner as its transfer modules reach it.
//
// A module gets nothing but a flag; everything else it finds here: the runner's context
// (globals, directories, settings file, session, UI port), the global error handler and the
// application object `goApp`. The program makes its host current for the time it runs (a
// `HostScope`); this is the one process-wide pointer of the library, and it only ever points
// to objects that live in the program's start function.
#pragma once

#include "runner/core/application.h"
#include "runner/core/error_handler.h"
#include "runner/core/runner_context.h"

namespace portiva {

struct RunnerHost {
    RunnerContext& context;
    ErrorHandling& errors;
    cApplication& goApp;
};

// The current host; a `RunnerError` when no runner is running.
RunnerHost& host();
bool hasHost();

class HostScope {
  public:
    explicit HostScope(RunnerHost& current);
    ~HostScope();
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

  private:
    RunnerHost* previous_;
};

}  // namespace portiva
