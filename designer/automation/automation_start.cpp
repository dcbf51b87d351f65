/*
 * Carries out the start-up steps that depend on the arguments and the start mode. Failures come as
 * a text: takeDataOption hands it to its caller, while the registration and the server start print
 * it to stderr and return only the outcome.
 */
#include "automation_start.h"

#include <QGuiApplication>
#include <cstdio>

#include "automation_server.h"
#include "service_registration.h"

namespace plenvo {

bool takeDataOption(QStringList& args, QString& dataDir, QString* error) {
    dataDir.clear();
    // i moves on only past foreign arguments, because after a removal the next argument already
    // stands at i. With "--data /a --data /b" both pairs are removed and /b remains as the
    // directory.
    for (qsizetype i = 0; i < args.size();) {
        const QString& arg = args[i];
        const bool joined = arg.startsWith(QLatin1String("--data="));
        if (!joined && arg != QLatin1String("--data")) {
            ++i;
            continue;
        }
        const qsizetype taken = joined ? 1 : 2;
        // value() gives an empty string past the end of the list, so a trailing "--data" meets the
        // same error as "--data=".
        dataDir = joined ? arg.mid(7) : args.value(i + 1);
        if (dataDir.isEmpty()) {
            if (error) *error = QStringLiteral("--data erwartet ein Datenverzeichnis");
            return false;
        }
        // Removal follows the check, so a faulty option stays in the list.
        args.remove(i, taken);
    }
    return true;
}

std::optional<int> runRegistration(StartMode mode, const QString& programPath) {
    // An empty optional tells the caller to go on starting; a number is the exit code.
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
