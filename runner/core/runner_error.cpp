/*
 * Starts the report with general values and overwrites what the exception's type knows better.
 */
#include "runner/core/runner_error.h"

namespace portiva {

ErrorReport reportOf(const std::exception& e, const std::string& procedure) {
    ErrorReport r;
    r.message = e.what();
    r.procedure = procedure;
    r.number = kUserDefinedError;
    // Tested before xbase::Error, its base class, which would match too and lose procedure, line
    // and statement.
    if (const auto* runner = dynamic_cast<const RunnerError*>(&e)) {
        r.number = runner->number();
        r.procedure = runner->procedure();
        r.line = runner->line();
        r.statement = runner->statement();
    } else if (const auto* engine = dynamic_cast<const xbase::Error*>(&e)) {
        r.number = engine->number();
    }
    return r;
}

}  // namespace portiva
