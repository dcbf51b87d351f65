// The engine's default session of the runner: a table session in which the runner's globals
// are visible to every expression by name.
//
// Names resolve as in any session (fields of the current work area, `alias.field`, memory
// variables); a name the session does not know is then looked up among the runner's globals,
// so that a filter set on a work area may say `warengr = vonwar` and always sees the global's
// current value. The lookup is remembered in the name's binding until the session's stamp
// changes, so a filter evaluated per record finds the global directly. The session borrows
// the globals and the function registry from the runner's context, which owns all three.
#pragma once

#include "runner/core/runner_globals.h"
#include "xbase/session/session.h"

namespace portiva {

class RunnerSession : public xbase::Session {
  public:
    RunnerSession(RunnerGlobals& globals, const xbase::FunctionRegistry& functions);

    void resolveName(const xbase::NameRef& name, xbase::Value& out) override;

  private:
    RunnerGlobals& globals_;
};

}  // namespace portiva
