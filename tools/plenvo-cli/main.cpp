// plenvo-cli: the command line for label templates.
#include <unistd.h>
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "commands.h"

namespace plenvo::cli {
namespace {

// The one place where a command is registered: the order here is the order in the help, main()
// finds an entry by its exact name, and both help forms print its usage and summary.
const Command kCommands[] = {
    {"dump", "FILE [--json]", "zeigt Spalten und Zeilen einer Label-Datei", runDump},
    {"sample", "FILE [--codes] [--force]",
     "schreibt eine Beispiel-Label-Datei (70 x 36 mm, 3 x 8 auf A4) mit EAN-13, mit --codes das "
     "zweite Beispiel-Etikett mit QR-Code und GS1-128; eine vorhandene Datei nur mit --force",
     runSample},
    {"render",
     "FILE --out BILD.png|BILD.pdf [--dpi N] [--zoom Z] [--sheet] [--data DATEN.dbf|DATEN.csv]",
     "zeichnet ein Etikett oder mit --sheet den ersten Bogen als PNG/PDF; --data: je Etikett ein "
     "Datensatz der DBF-Tabelle oder der CSV-Datei (Kopfzeile = Ausdrücke, UTF-8 oder "
     "Windows-1252)",
     runRender},
    {"print",
     "FILE [--data DATEN.dbf|DATEN.csv [--for AUSDRUCK] [--allow-missing] [--strict]] "
     "[--out DATEI.pdf | --printer NAME] [--pages VON-BIS] [--doc-name NAME]",
     "druckt die Bögen einer Label-Datei ohne Dialog auf einen Drucker oder in eine PDF-Datei; "
     "--data: je Etikett ein Datensatz der DBF-Tabelle (Ausdrücke von der Tabellen-Engine "
     "ausgewertet, --for wählt die Sätze aus) oder der CSV-Datei, ohne --data ein Bogen mit den "
     "Ausdrücken; ein Ausdruck ohne Spalte in den Daten bricht ab (--allow-missing druckt "
     "trotzdem), ein nicht darstellbarer Barcode-Wert wird mit seiner Satznummer gemeldet "
     "(--strict bricht ab)",
     runPrint},
    {"host",
     "FILE --data DATEN.dbf|DATEN.csv (--print | --preview | --edit) [--for AUSDRUCK] [--printer "
     "NAME] [--doc-name NAME]",
     "erzeugt ein Plenvo-Objekt über D-Bus und beantwortet seine Ereignisse aus der Datendatei",
     runHost},
};

void printHelp() {
    std::printf("Aufruf: plenvo-cli BEFEHL [ARGUMENTE]\n\nBefehle:\n");
    for (const Command& c : kCommands) {
        std::printf("  %s %s\n      %s\n", c.name, c.usage, c.summary);
    }
    std::printf(
        "\n  --help, -h   diese Hilfe\n  --version    Programmversion\n"
        "\"plenvo-cli BEFEHL --help\" zeigt die Hilfe eines Befehls.\n");
}

}  // namespace

// Returns the exit code so that callers can write return usageError(...). Code 2 marks a wrong
// call, apart from the 1 that commands return when the work itself fails.
int usageError(const QString& reason) {
    std::fprintf(stderr, "plenvo-cli: %s\n", qPrintable(reason));
    return 2;
}

}  // namespace plenvo::cli

int main(int argc, char** argv) {
    using namespace plenvo::cli;
    // A command-line tool draws without a display unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both variables have to be set before QGuiApplication is constructed, because Qt picks its
    // platform plugin there. A variable that is set but empty counts as missing.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The folder Qt would fall back to anyway, made here so that it does not warn about it.
        const QString runtime = QDir::tempPath() + QStringLiteral("/runtime-%1").arg(getuid());
        QDir().mkpath(runtime);
        // Qt expects the runtime folder to be open to its owner only (mode 0700) and warns about
        // other permissions.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    QGuiApplication app(argc, argv);
    // Read from the application object, not argv: the constructor has by then removed the options
    // Qt handles itself, such as -platform. mid(1) drops the program name.
    QStringList args = app.arguments().mid(1);
    // The empty test must come first, since args[0] does not exist on an empty list. Both cases
    // print the help, but a call without arguments ends with 2 and a requested help with 0.
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h") {
        printHelp();
        return args.isEmpty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::printf("plenvo-cli %s\n", PLENVO_VERSION);
        return 0;
    }
    // Removes the command's name, so the run function sees only its own arguments.
    const QString name = args.takeFirst();
    for (const Command& c : kCommands) {
        if (name != QLatin1String(c.name)) continue;
        // Looked for anywhere in the arguments and before the command runs, so "print FILE --help"
        // prints no labels. An option's value that is exactly "-h" also brings up the help.
        if (args.contains("--help") || args.contains("-h")) {
            std::printf("Aufruf: plenvo-cli %s %s\n  %s\n", c.name, c.usage, c.summary);
            return 0;
        }
        // The command's result becomes the exit code of the process; app lives until main()
        // returns, so Qt stays usable throughout the command.
        return c.run(args);
    }
    return usageError(QStringLiteral("unbekannter Befehl \"%1\" (siehe --help)").arg(name));
}
