// What the form classes reach of the running runner, in one object handed to every control.
//
// The runner makes one context beside its application object (runner_program.cpp) and hands it
// to the class registry; tests make their own. In Qt Designer there is no runner: every pointer
// is null, and the classes show themselves without data and report errors nowhere but on
// standard error.
//
// The clock and the bell are here so that the key handling of the grid classes (search
// intervals, the warning bell) can be driven by a test without waiting. `bellOn` is the
// platform's bell switch, which controls such as `GridPopup` turn off while they have the focus.
// Used by the GUI thread only.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "xbase/base/error.h"

namespace xbase {
class Session;
}

namespace portiva {

class RunnerContext;
class ErrorHandling;
class cApplication;

struct FormContext {
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    RunnerContext* runner = nullptr;  // tables, globals, UI port
    ErrorHandling* errors = nullptr;  // the global handler
    cApplication* app = nullptr;      // `goApp`

    Clock clock = [] { return std::chrono::steady_clock::now(); };
    std::function<void()> beep;  // the system's bell when empty
    bool bellOn = true;

    // The engine session of the runner's tables; nullptr without a runner.
    xbase::Session* session() const;
    // Sounds the bell when it is on.
    void ring() const;
    // An error of a control that no form handles: to the global handler (standard error without
    // one). `procedure` names the control's method, as the handler's message shows it.
    void reportError(const xbase::Error& error, const std::string& procedure) const;
};

}  // namespace portiva
