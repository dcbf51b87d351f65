/*
 * Runs a control's action under a catch for std::exception and passes what it catches on by route.
 * runGuarded turns the exception and the method name into a report through reportOf, deliver sends
 * that report to one of three places, and the caller sees only false. The context may be null,
 * which deliver checks before each use.
 */
#include "runner/forms/control_errors.h"

#include <QObject>
#include <cstdio>
#include <exception>

#include "runner/core/application.h"
#include "runner/core/error_handler.h"
#include "runner/core/runner_context.h"
#include "runner/core/runner_error.h"
#include "runner/forms/form_context.h"
#include "runner/ui/qt_text.h"

namespace portiva {

namespace {

void deliver(const FormContext* context, ErrorRoute route, const QObject* where,
             const ErrorReport& report) {
    switch (route) {
        case ErrorRoute::Application:
            // Without an application object the error is dropped: the form goes on.
            if (context && context->app) {
                // The control is optional: with a null `where` the application object gets an
                // empty name.
                context->app->OnError(report.number, report.procedure, report.line,
                                      where ? fromQt(where->objectName()) : std::string());
            }
            return;
        case ErrorRoute::MenuMessage:
            if (context && context->runner) {
                // The menu message takes nothing from the report; number and text show up only in
                // the stderr fallback.
                FunctionKeyMenuError(context->runner->ui());
            } else {
                std::fprintf(stderr, "Fehler %d in %s: %s\n", report.number,
                             report.procedure.c_str(), report.message.c_str());
            }
            return;
        case ErrorRoute::Global:
            if (context) {
                context->reportError(xbase::Error(report.number, report.message), report.procedure);
            } else {
                std::fprintf(stderr, "Fehler %d in %s: %s\n", report.number,
                             report.procedure.c_str(), report.message.c_str());
            }
            return;
    }
}

}  // namespace

bool runGuarded(const FormContext* context, ErrorRoute route, const QObject* where,
                const std::string& method, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        // Delivery happens inside the handler, so it is finished before the caller gets false.
        deliver(context, route, where, reportOf(e, method));
        return false;
    }
}

}  // namespace portiva
