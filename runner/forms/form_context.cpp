/*
 * Gives controls their session, bell and error report, with a fallback for each when the runner,
 * `beep` or the handler is absent.
 */
#include "runner/forms/form_context.h"

#include <QApplication>
#include <cstdio>

#include "runner/core/error_handler.h"
#include "runner/core/runner_context.h"

namespace portiva {

xbase::Session* FormContext::session() const {
    return runner ? &runner->session() : nullptr;
}

void FormContext::ring() const {
    // The switch comes first, so it silences a replaced `beep` as well.
    if (!bellOn) return;
    if (beep) {
        beep();
    } else {
        QApplication::beep();
    }
}

void FormContext::reportError(const xbase::Error& error, const std::string& procedure) const {
    if (errors) {
        errors->report(ErrorReport{error.number(), error.what(), procedure, 0, std::nullopt});
        return;
    }
    std::fprintf(stderr, "Fehler %d in %s: %s\n", error.number(), procedure.c_str(), error.what());
}

}  // namespace portiva
