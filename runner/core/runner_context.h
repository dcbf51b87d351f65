// The runner's context: every process-wide value of the runner behind one object.
//
// The context owns the globals (directories, settings, switches, range filters), the regional
// settings read at start, the UI port, the function registry of the procedure library (whose
// parent holds the engine's built-ins) and the engine context in which expressions run. The
// shared procedures borrow the context; nothing of the runner lives outside it, so every test
// builds a fresh one.
//
// Construction does what the runner's start does before it looks for its settings file: base
// directory and directory defaults, initial globals, the session identifier, decimal point,
// thousands separator and date format from the regional settings, and `SetDefault`.
// `loadSettings` then reads TILVERO.INI when it exists (directory overrides and the globals
// that come from it) without checking or creating any folder. Used by one thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runner/core/regional_settings.h"
#include "runner/core/runner_globals.h"
#include "runner/util/drives.h"
#include "runner/util/ini_access.h"
#include "runner/util/system_access.h"
#include "runner/util/user_interface_port.h"
#include "xbase/base/error.h"
#include "xbase/expr/eval_context.h"
#include "xbase/functions/functions.h"
#include "xbase/session/session.h"

namespace portiva {

struct RunnerOptions {
    // --base DIR; without it TALDOR_BASEDIR, else the program's folder.
    std::optional<std::string> baseDirectory;
    // The system's regional settings when not given.
    std::optional<RegionalSettings> regional;
    // A silent recording port when not given.
    std::unique_ptr<UserInterfacePort> ui;
    // The file that keeps session identifiers unique; empty: the machine-wide one.
    std::string sessionSequenceFile;
    // Where the system services find the system's files (empty: the real system) and how
    // they run programs (the real ones when not given).
    std::string systemRoot;
    std::unique_ptr<CommandRunner> commands;
};

class RunnerContext {
  public:
    explicit RunnerContext(RunnerOptions options = {});
    ~RunnerContext();
    RunnerContext(const RunnerContext&) = delete;
    RunnerContext& operator=(const RunnerContext&) = delete;

    RunnerGlobals& globals() { return globals_; }
    const RunnerGlobals& globals() const { return globals_; }
    const RegionalSettings& regional() const { return regional_; }
    UserInterfacePort& ui() { return *ui_; }
    SystemAccess& system() { return system_; }
    // The drive letters of the settings file on this system.
    Drives drives() const;

    // The settings file named by `gcsetupfile`, with the current decimal point.
    IniAccess ini() const;
    // The date format named by `gcdateformat`.
    xbase::DateFormat dateFormat() const;

    // Reads TILVERO.INI of the base directory (any case) when present; false when there is none.
    bool loadSettings();
    // Reads the settings file at `path` (found elsewhere, see the runner's start) likewise and
    // makes it `gcsetupfile`; false when it does not exist.
    bool loadSettings(const std::string& path);

    // Chooses the date format from the regional short date pattern, applies it, returns its name.
    std::string SetDateFormat();
    // Applies the environment settings to the engine's default session.
    void SetDefault();

    // The registry of the procedure library (value functions registered by name).
    xbase::FunctionRegistry& functions() { return *functions_; }
    // The engine's default session: its work areas, variables and settings. It is also the
    // context in which the runner's expressions run: fields and variables of the session,
    // then the runner's globals by name (runner_session.h).
    xbase::Session& session();
    xbase::EvalContext& evalContext();
    // The evaluation settings of the default session.
    xbase::EvalSettings& evalSettings();

    // Sets a global of that name (Error 9 for a value of another type), or else a variable of
    // the engine's default session.
    void setVariable(std::string_view name, xbase::Value value);

    // The machine's network identification (runner_log.h), read from the system once.
    const std::string& networkIdentity() const;

    // Hands an error that a procedure caught (and answered with its failure result) to the
    // process-wide error handler. Until the runner installs its handler, the error is written
    // to standard error as one line.
    void reportError(const xbase::Error& error);
    void setErrorReporter(std::function<void(const xbase::Error&)> reporter) {
        errorReporter_ = std::move(reporter);
    }

  private:
    RunnerGlobals globals_;
    RegionalSettings regional_;
    std::unique_ptr<UserInterfacePort> ui_;
    SystemAccess system_;
    std::unique_ptr<xbase::FunctionRegistry> builtins_;
    std::unique_ptr<xbase::FunctionRegistry> functions_;
    std::unique_ptr<xbase::Session> session_;
    std::function<void(const xbase::Error&)> errorReporter_;
    mutable std::optional<std::string> networkIdentity_;
};

// Reads the globals that come from the settings file (station, currency, masks, number range,
// cash point and its two-digit text, data area, report editing).
void readSettingsGlobals(RunnerGlobals& globals, const IniAccess& ini);

// The environment settings `SetDefault` applies to a session: date format with four-digit
// years, decimal point and thousands separator, 2 decimals, deleted records hidden, text
// equality up to the end of the right-hand text, several locks at once, locks retried for
// 2 seconds, no near seeks, weeks from Monday with ISO week 1. The platform's further settings
// (file overwriting without asking, incremental search time, memo width, Escape, themes) concern
// commands and windows this engine does not have.
void applyEnvironmentSettings(const RunnerGlobals& globals, xbase::SessionSettings& settings);

}  // namespace portiva
