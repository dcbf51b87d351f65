// Runs a built program of the project and collects what it printed, for end-to-end tests.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace plenvo::testing {

struct RunResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline RunResult runProgram(const QString& name, const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(BUILD_BIN_DIR "/") + name, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

}  // namespace plenvo::testing
