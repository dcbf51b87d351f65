// plenvo: the label designer.
//
// Start-up: the process-wide records (in the designer's context, with the skip marks clear and
// the print document name "Plenvo"), the program settings from the INI file beside the program,
// the start mode from the command line (a registration start ends here), the application title,
// then the main window and every dialog once, in a fixed order. A user start shows the main
// window (and opens a template named on the command line when it is first shown); an automation
// start keeps it hidden and serves the automation class on the session bus until its host is
// done; the automation client brings the window up. The message loop runs until
// the main window closes; then the settings file is written when it was missing at the start.
// Without a display the automation and registration starts run on the offscreen platform (a
// print dialog there counts as confirmed); a user start ends with a one-line reason and exit 1.
#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>

#include "designer/automation/automation_server.h"
#include "designer/automation/automation_start.h"
#include "designer/model/designer_context.h"
#include "designer/model/prog_globals.h"
#include "designer/model/start_mode.h"
#include "designer/output/qt_printer_service.h"
#include "designer/ui/main_form.h"
#include "designer/ui/qt_message_port.h"
#include "designer/ui/qt_translations.h"
#include "designer/ui/tool_icons.h"
#include "main_window_target.h"
#include "standard_dialogs.h"

namespace {

const char kUsage[] =
    "Aufruf: plenvo [--data VERZ] [DATEI.PLV | -AUTOMATION | -EMBEDDING | -REGSERVER |\n"
    "               -UNREGSERVER]\n"
    "\n"
    "Der Label-Designer Plenvo. Mit einer Label-Vorlage als Argument wird sie beim Start\n"
    "geöffnet. Die Schalter (mit \"/\" oder \"-\", in beliebiger Schreibweise) stehen für den\n"
    "Start durch das Automatisierungssystem (Hauptfenster verborgen) und für die Anmeldung\n"
    "bzw. Abmeldung der Automatisierungsklasse.\n"
    "\n"
    "  --data VERZ Datensätze aus der Lagertabelle prolag des Datenverzeichnisses VERZ\n"
    "              (oder aus der Tabelle VERZ/TABELLE.dbf, wenn sie genannt ist)\n"
    "  --help      diese Hilfe\n"
    "  --version   die Programmversion\n";

// The user's configuration folder, for the settings file when the program folder is read-only.
QString configFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("plenvo"));
}

// Whether Qt can reach a display, or was told which platform to use.
bool displayKnown() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    }
    return false;
}

// The start mode from the raw command line, before the application exists.
plenvo::StartMode rawStartMode(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString dataDir;
    plenvo::takeDataOption(args, dataDir, nullptr);
    return plenvo::parseStartOptions(args).mode;
}

int endProgram(plenvo::tProgGlobals& settings, int code) {
    if (!settings.writeIfNeeded()) {
        std::fprintf(stderr, "plenvo: Einstellungsdatei %s kann nicht geschrieben werden\n",
                     qPrintable(QDir::toNativeSeparators(settings.iniPath())));
        return code ? code : 1;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("plenvo %s\n", PLENVO_VERSION);
            return 0;
        }
    }
    // Without a display an automation server (and a registration) runs on the offscreen
    // platform, so that a host on a machine without X can still print; the designer itself
    // cannot be used there and says so.
    const bool headless = !displayKnown();
    if (headless) {
        if (rawStartMode(argc, argv) == plenvo::StartMode::User) {
            std::fputs(
                "plenvo: der Designer braucht eine Anzeige (weder DISPLAY noch "
                "WAYLAND_DISPLAY ist gesetzt).\n",
                stderr);
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (!plenvo::installQtGerman(app)) {
        std::fputs(
            "plenvo: Qt-Übersetzung qtbase_de fehlt (Paket qt6-translations-l10n); die "
            "Standarddialoge bleiben englisch.\n",
            stderr);
    }
    plenvo::useDesktopIconTheme();
    using namespace plenvo;
    QStringList args = QCoreApplication::arguments().mid(1);
    QString dataDir, dataError;
    if (!takeDataOption(args, dataDir, &dataError)) {
        std::fprintf(stderr, "plenvo: %s\n", qPrintable(dataError));
        return 2;
    }
    const StartOptions start = parseStartOptions(args);

    // 1. The process-wide records.
    QtMessagePort messages;
    QtPrinterService printers;
    DesignerContext context(messages, printers);
    // 2. The program settings; the option --data DIR goes before the settings' data folder.
    tProgGlobals settings(QCoreApplication::applicationFilePath(), configFolder());
    settings.read();
    if (dataDir.isEmpty()) dataDir = settings.dataDir;
    if (!dataDir.isEmpty()) context.dataConnect().SelectDatabase(dataDir);
    // 3. Registration of the automation class ends the program here.
    if (const auto code = runRegistration(start.mode, QCoreApplication::applicationFilePath()))
        return endProgram(settings, *code);
    // 4. The application title (window captions stay as the windows set them).
    QCoreApplication::setApplicationName(QStringLiteral("Zedor-Evevazar"));
    // 5. The main window first, then the dialogs.
    StandardDialogs dialogs(context, printers, headless);
    QtFileDialogs files;
    TMainForm mainForm(context, settings, dialogs, files, start);
    messages.setParent(&mainForm);
    dialogs.create(&mainForm);
    // 6. An automation start leaves the window hidden and serves the class until its host is
    // done; a user start shows the window.
    MainWindowTarget target(mainForm, dialogs);
    std::unique_ptr<AutomationServer> server;
    if (start.mode == StartMode::Automation) {
        server = std::make_unique<AutomationServer>(context, target, QDBusConnection::sessionBus(),
                                                    [] { QCoreApplication::exit(0); });
        if (!startAutomation(*server)) return endProgram(settings, 1);
    } else {
        mainForm.show();
    }
    // 7. The message loop.
    const int code = app.exec();
    return endProgram(settings, code);
}
