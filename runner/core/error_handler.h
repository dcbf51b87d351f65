// The runner's global error handler: the place where errors land that no procedure handles.
//
// The handler is in one of three states: showing (`SetErrShow`, the runner's start state),
// saving (`SetErrSave`, which also clears `lasterror`) or off. Showing builds the message of
// `errorHandlerMessage` and shows it through the UI port in a stop box with OK and Cancel that
// closes itself after 5000 ms; anything but OK (Cancel or the time-out) switches the handler
// off for the rest of the run. Saving only stores the number in `lasterror`. Off is the
// platform's default handling here: the error goes as one line to the default sink (standard
// error unless set; the runner also logs it) and the caller goes on. In every state the caller goes
// on with its next step.
//
// Also here: the fixed message of the function-key menu buttons and the two operations that
// the runner accepts and ignores (`EventLog`, `ExMsgBox`). One instance per running runner,
// borrowing the runner's globals and UI port; used by the runner's one thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runner/core/runner_globals.h"
#include "runner/util/user_interface_port.h"

namespace portiva {

// What a handler learns of an error. `statement` is the failing statement's text when the
// caller knows it; the marker "..." stands for "not available", as the platform's run-time
// gives it.
struct ErrorReport {
    int number = 0;
    std::string message;
    std::string procedure;
    int line = 0;
    std::optional<std::string> statement;
};

// "[n] message\r\rMethod:    proc", with "\rLine:         n" and "\r\rstatement" as described.
std::string errorHandlerMessage(const ErrorReport& report);

class ErrorHandling {
  public:
    enum class Mode { Show, Save, Off };

    // `caption` is the main window's caption, the title of the boxes.
    ErrorHandling(RunnerGlobals& globals, UserInterfacePort& ui, std::string caption)
        : globals_(globals), ui_(ui), caption_(std::move(caption)) {}

    Mode mode() const { return mode_; }
    void SetErrShow() { mode_ = Mode::Show; }
    void SetErrSave();
    // At shutdown and after an unconfirmed message.
    void SwitchOff() { mode_ = Mode::Off; }

    // Hands the error to the handler of the current state. False when the showing handler's
    // message was not confirmed (and in the off state).
    bool report(const ErrorReport& error);

    bool ErrorHandler(const ErrorReport& error);
    void ErrorSave(const ErrorReport& error);

    // Where the off state's line goes (standard error unless a test redirects it).
    void setDefaultSink(std::function<void(const std::string&)> sink) {
        defaultSink_ = std::move(sink);
    }

  private:
    RunnerGlobals& globals_;
    UserInterfacePort& ui_;
    std::string caption_;
    Mode mode_ = Mode::Off;
    std::function<void(const std::string&)> defaultSink_;
};

// The message of any error in a button of the function-key menu form: a fixed stop box with OK,
// closing by itself after 5000 ms; no number and no global handler involved.
void FunctionKeyMenuError(UserInterfacePort& ui);

// Accepted and ignored: the runner keeps no event log.
void EventLog(const std::string& eventType, double saleNumber, const std::string& information,
              double informationNumber, double cashPointRunningNumber);

// Shows nothing and returns 0.
int ExMsgBox(const std::string& text, int boxType, const std::string& title, int timeoutMs);

}  // namespace portiva
