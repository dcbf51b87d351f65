/*
 * Decides whether a console call ends at once, and otherwise builds the runner context with its
 * settings loaded.
 */
#include "tools/runner-console/console_start.h"

#include <filesystem>

namespace portiva {

std::optional<int> consoleEnds(const ConsoleCall& call, std::ostream& out, std::ostream& err) {
    // A parse problem is tested before help, so a bad call ends with 2 even when it also asks for
    // help.
    if (call.problem) {
        err << call.tool << ": " << *call.problem << " (--help zeigt den Aufruf)\n";
        return 2;
    }
    if (call.help) {
        out << call.usage;
        return 0;
    }
    if (call.base && !std::filesystem::is_directory(*call.base)) {
        err << call.tool << ": Basisverzeichnis nicht gefunden: " << *call.base << "\n";
        return 2;
    }
    return std::nullopt;
}

std::unique_ptr<RunnerContext> consoleContext(const std::optional<std::string>& base) {
    RunnerOptions options;
    options.baseDirectory = base;
    auto ctx = std::make_unique<RunnerContext>(std::move(options));
    ctx->loadSettings();
    return ctx;
}

}  // namespace portiva
