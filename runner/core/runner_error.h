// An error raised by the procedure library itself, with what the global handler shows of it.
//
// Like `xbase::Error` it carries a number and a message; in addition the procedure in which it
// happened, the line within it and, when known, the failing statement's text. `reportOf` turns
// any caught exception into the handler's `ErrorReport` (an engine error keeps its number, any
// other exception counts as error 1098, the platform's "user-defined error").
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "runner/core/error_handler.h"
#include "xbase/base/error.h"

namespace portiva {

inline constexpr int kUserDefinedError = 1098;

class RunnerError : public xbase::Error {
  public:
    RunnerError(int number, const std::string& message, std::string procedure, int line = 0,
                std::optional<std::string> statement = std::nullopt)
        : xbase::Error(number, message),
          procedure_(std::move(procedure)),
          line_(line),
          statement_(std::move(statement)) {}

    const std::string& procedure() const { return procedure_; }
    int line() const { return line_; }
    const std::optional<std::string>& statement() const { return statement_; }

  private:
    std::string procedure_;
    int line_;
    std::optional<std::string> statement_;
};

// The report of an exception caught in `procedure` (a `RunnerError` names its own).
ErrorReport reportOf(const std::exception& e, const std::string& procedure);

}  // namespace portiva
