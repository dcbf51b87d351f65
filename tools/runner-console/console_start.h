// The start that the runner's consoles (portiva-eval, portiva-ftp, portiva-mail) share: a call
// that does not parse, or names a base folder that does not exist, ends with exit code 2 and a
// one-line reason on the error stream; `--help` prints the usage and ends with 0. Otherwise the
// console goes on with the runner's context for the base folder, its settings file read.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "runner/core/runner_context.h"

namespace portiva {

struct ConsoleCall {
    std::string_view tool;  // "portiva-ftp", the prefix of its messages
    std::string_view usage;
    std::optional<std::string> problem;  // what the parser found wrong
    bool help = false;
    std::optional<std::string> base;  // --base DIR
};

// The exit code when the console ends here; nothing when it goes on.
std::optional<int> consoleEnds(const ConsoleCall& call, std::ostream& out, std::ostream& err);

// The runner's context for the base folder (TALDOR_BASEDIR or the program's folder without
// one), with its settings file read when there is one.
std::unique_ptr<RunnerContext> consoleContext(const std::optional<std::string>& base);

}  // namespace portiva
