// The subcommands of plenvo-cli. Each takes its own arguments (without the program and command
// names), prints its output to stdout and its errors to stderr, and returns the exit code:
// 0 success, 1 the job failed, 2 bad arguments.
#pragma once

#include <QStringList>

namespace plenvo::cli {

struct Command {
    const char* name;
    const char* usage;    // one line: arguments
    const char* summary;  // one line: what it does
    int (*run)(const QStringList& args);
};

int runDump(const QStringList& args);
int runSample(const QStringList& args);
int runRender(const QStringList& args);
int runPrint(const QStringList& args);
int runHost(const QStringList& args);

// Prints "plenvo-cli: <reason>" to stderr and returns 2, for bad arguments.
int usageError(const QString& reason);

}  // namespace plenvo::cli
