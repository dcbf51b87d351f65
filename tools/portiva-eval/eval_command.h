// The portiva-eval command: evaluates expressions with the procedure library's functions
// against an installation directory, as the runner's command window does.
//
//   portiva-eval [--base DIR] [--set name=value ...] EXPR ...
//
// Builds the runner's context for DIR (reading its TILVERO.INI when present, without the
// runner's start sequence: no folder is checked or created, no log is written), sets the
// given globals or variables, evaluates each expression and prints its value as the `?`
// command shows it, one per line. Arguments and output are UTF-8 on the terminal side and
// Windows-1252 inside. Exit code 0, 1 on an evaluation error (number and message on standard
// error), 2 on bad usage. `--set` values are data, never expression text.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace portiva {

int runEvalCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace portiva
