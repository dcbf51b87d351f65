// Where an error raised inside a control's action goes.
//
// Forms of the base form class and the command buttons and button groups hand their errors to
// `OnError` of the application object (`goApp`) with the error number, the method, the line
// and the control's name; without an application object such an error is dropped and the
// form goes on. The buttons of the function-key menu show their fixed message instead. Every
// other control reports to the global error handler. The action runs inside the guard, so no
// exception ever leaves a Qt slot. GUI thread only.
#pragma once

#include <functional>
#include <string>

class QObject;

namespace portiva {

struct FormContext;

enum class ErrorRoute {
    Application,  // `OnError` of goApp, dropped without one
    Global,       // the global error handler
    MenuMessage,  // the fixed message of the function-key menu
};

// Runs `action`; false when it raised an error (which then went where `route` says).
bool runGuarded(const FormContext* context, ErrorRoute route, const QObject* where,
                const std::string& method, const std::function<void()>& action);

}  // namespace portiva
