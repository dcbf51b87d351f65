#include "automation_start.h"

#include <QGuiApplication>
#include <cstdio>

#include "automation_server.h"
#include "service_registration.h"

namespace plenvo {

std::optional<int> runRegistration(StartMode mode, const QString& programPath) {
    if (mode != StartMode::Register && mode != StartMode::Unregister) return std::nullopt;
    QString error;
    const bool done = mode == StartMode::Register ? registerAutomationClass(programPath, &error)
                                                  : unregisterAutomationClass(&error);
    if (done) return 0;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
}

bool startAutomation(AutomationServer& server) {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QString error;
    if (server.start(&error)) return true;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
}

}  // namespace plenvo
