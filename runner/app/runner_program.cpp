#include "runner/app/runner_program.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "runner/app/settings_location.h"
#include "runner/app/start_parameters.h"
#include "runner/app/taldor_init.h"
#include "runner/core/application.h"
#include "runner/core/directory_tree.h"
#include "runner/core/module_loader.h"
#include "runner/core/runner_error.h"
#include "runner/core/runner_host.h"
#include "runner/core/runner_log.h"
#include "runner/forms/form_class.h"
#include "runner/forms/form_context.h"
#include "runner/merch/merch_functions.h"
#include "runner/report/output/runner_reports.h"
#include "runner/ui/local_instance_channel.h"
#include "runner/ui/main_window.h"
#include "runner/ui/qt_application_windows.h"
#include "runner/ui/qt_text.h"
#include "runner/ui/qt_user_interface.h"
#include "runner/util/date_texts.h"

namespace portiva {

namespace {

constexpr const char* kMutexName = "Global\\PORTIVA";

const char* const kHelp =
    "Aufruf: portiva [--base ORDNER] [NOTS] IMPORT|EXPORT\n"
    "\n"
    "Startet den Kassen-Datenaustausch: baut die Umgebung der Installation auf (Ordner,\n"
    "TILVERO.INI, Einstellungen), stellt sicher, dass nur ein PORTIVA auf dem Rechner "
    "l\xC3\xA4uft,\n"
    "schreibt Start- und Endezeile in LOG/PORTIVA.LOG und f\xC3\xBChrt das Import- oder\n"
    "Exportmodul (kq_imprt.so / kq_exprt.so in PROGS oder im Basisordner) aus.\n"
    "\n"
    "  --base ORDNER  Basisordner der Installation (sonst TALDOR_BASEDIR, sonst der Ordner\n"
    "                 des Programms)\n"
    "  NOTS           als erster Parameter: keine benutzereigene TILVERO.INI\n"
    "\n"
    "Ohne Bildschirm l\xC3\xA4uft PORTIVA auf der offscreen-Plattform; Meldungen gehen dann auf\n"
    "die Standardfehlerausgabe und Fehler zus\xC3\xA4tzlich ins Protokoll. Der Exit-Code ist\n"
    "immer 0.\n";

// The write end of the pipe on which the signal handler wakes the event loop; the one piece of
// process state a signal handler can reach.
int signalPipe = -1;

void onSignal(int) {
    const char byte = 1;
    if (signalPipe >= 0) (void)!::write(signalPipe, &byte, 1);
}

// Set while a transfer module runs, for the exit() guard.
struct ModuleRun;
ModuleRun* runningModule = nullptr;

DateTimeMs now() {
    return localDateTimeFromUnix(std::time(nullptr));
}

// The running runner: everything `runPortiva` sets up, in the order of the start.
class Runner {
  public:
    explicit Runner(const StartParameters& parameters) : parameters_(parameters) {}

    void start();
    // `fromEvent`: run from the window's close or a signal; the process ends afterwards.
    void ShutDown(bool fromEvent = false);

    // The exit() guard: reports a module that ended the process.
    void moduleCalledExit();

  private:
    bool createApplication();
    void setUpMainWindow();
    void installShutdownHandlers();
    void removeFtpCopy();
    void dispatch();
    void log(const std::string& line);
    std::string programFile(const std::string& name) const;

    StartParameters parameters_;
    std::string word_;
    QtUserInterface* ui_ = nullptr;
    std::unique_ptr<RunnerContext> context_;
    std::unique_ptr<PortivaMainWindow> window_;
    std::unique_ptr<FormContext> forms_;  // borrowed by the windows' form classes
    std::unique_ptr<QtApplicationWindows> windows_;
    std::unique_ptr<LocalInstanceChannel> channel_;
    std::unique_ptr<ErrorHandling> errors_;
    std::unique_ptr<cApplication> goApp_;
    std::unique_ptr<report::RunnerReports> reports_;  // attached to goApp while both live
    std::unique_ptr<RunnerHost> host_;
    std::unique_ptr<HostScope> hostScope_;
    std::unique_ptr<QSocketNotifier> signals_;
    std::vector<std::string> searchPath_;
    bool logging_ = false;
    bool shutDown_ = false;
    std::string moduleName_;
};

struct ModuleRun {
    Runner& runner;
};

void exitGuard() {
    if (runningModule) runningModule->runner.moduleCalledExit();
}

bool Runner::createApplication() {
    try {
        RunnerOptions options;
        options.baseDirectory = parameters_.baseDirectory;
        auto ui = std::make_unique<QtUserInterface>(noDisplay());
        ui_ = ui.get();
        options.ui = std::move(ui);
        context_ = std::make_unique<RunnerContext>(std::move(options));
        window_ = std::make_unique<PortivaMainWindow>(MainWindowOptions{});
        windows_ = std::make_unique<QtApplicationWindows>(window_.get());
        channel_ = std::make_unique<LocalInstanceChannel>(window_.get());
        errors_ = std::make_unique<ErrorHandling>(context_->globals(), *ui_, "PORTIVA");
        // Errors the procedures caught and answered with their failure result reach the handler.
        context_->setErrorReporter([this](const xbase::Error& e) {
            errors_->report(ErrorReport{e.number(), e.what(), {}, 0, std::nullopt});
        });
        // The merchandise procedures in the registry of the runner's expressions.
        registerMerchFunctions(context_->functions(), *context_);
        goApp_ = std::make_unique<cApplication>(*context_, *errors_, *windows_);
        goApp_->setInstanceChannel(channel_.get());
        // The form classes, by name for ExecForm and in form files for DoForm.
        forms_ = std::make_unique<FormContext>();
        forms_->runner = context_.get();
        forms_->errors = errors_.get();
        forms_->app = goApp_.get();
        installFormClasses(*windows_, *forms_);
        // Report and label output: engine, preview, printing, browser and designer.
        reports_ = std::make_unique<report::RunnerReports>(*context_, *goApp_, window_.get());
    } catch (const std::exception&) {
        // Errors of this step are swallowed; without goApp the runner quits.
        reports_.reset();
        goApp_.reset();
    }
    return goApp_ != nullptr;
}

std::string Runner::programFile(const std::string& name) const {
    const RunnerGlobals& g = context_->globals();
    return findModule({g.progdir, g.basedir}, name).value_or(std::string());
}

void Runner::start() {
    word_ = *parameters_.word;
    if (!createApplication()) return;
    if (!goApp_->Check_Mutex(kMutexName, true)) {
        reports_.reset();
        goApp_.reset();
        return;
    }
    goApp_->lsilent = true;
    installShutdownHandlers();
    RunnerGlobals& g = context_->globals();
    (void)::chdir(g.basedir.c_str());  // a base folder that is gone fails the checks below
    errors_->SetErrShow();
    host_ = std::make_unique<RunnerHost>(RunnerHost{*context_, *errors_, *goApp_});
    hostScope_ = std::make_unique<HostScope>(*host_);

    const std::string settings = locateSettingsFile(g.basedir, parameters_.nots);
    if (settings.empty()) return ShutDown();
    bool initialised = false;
    try {
        initialised = Taldor_Init(*context_, settings, searchPath_);
    } catch (const std::exception&) {
        // Errors of Taldor_Init are swallowed; an incomplete start shuts down.
    }
    if (!initialised) return ShutDown();

    setUpMainWindow();
    removeFtpCopy();
    logging_ = true;
    ui_->setErrorSink([this](const std::string& text) {
        std::string line = text;
        for (char& c : line)
            c = c == '\r' ? ' ' : c;
        log(formatDateTime(now(), context_->dateFormat()) + ": " + line);
    });
    errors_->setDefaultSink([this](const std::string& line) {
        std::fprintf(stderr, "PORTIVA Fehler: %s\n", toQt(line).toUtf8().constData());
        log(formatDateTime(now(), context_->dateFormat()) + ": " + line);
    });
    log(startLine(now(), context_->dateFormat(), word_, networkIdentification()));
    ui_->clearStatus();
    dispatch();
    log(endLine(now(), context_->dateFormat(), word_));
    ShutDown();
}

void Runner::setUpMainWindow() {
    const IniAccess ini = context_->ini();
    MainWindowOptions options;
    options.iconFile = QString::fromStdString(programFile("ZV02.ICO"));
    options.minimized = ini.Get_IniVal("AutoTrx", "Minimized", "0") == "1";
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        options.allowMaximize = size.width() <= 800 && size.height() <= 600;
    }
    if (ini.Get_IniVal("General", "NoThemes", "0") == "1") {
        if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
            QApplication::setStyle(classic);
        }
    }
    window_->applyOptions(options);
    window_->showAsConfigured();
}

void Runner::installShutdownHandlers() {
    window_->onClose = [this] {
        // A bound system-command hook sees the close first; the default processing is ours.
        if (goApp_) goApp_->OnSysCommand(syscmd::kClose, 0);
        ShutDown(true);
        return true;
    };
    window_->onMinimize = [this](bool minimised) {
        if (goApp_) {
            goApp_->OnSysCommand(minimised ? syscmd::kMinimize : syscmd::kRestore, 0);
        }
    };
    window_->onFocus = [this](bool got) {
        if (goApp_) goApp_->OnMainWindowFocus(got);
    };
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // then signals end the process
    signalPipe = fds[1];
    signals_ = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
    QObject::connect(signals_.get(), &QSocketNotifier::activated, signals_.get(),
                     [this] { ShutDown(true); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESETHAND;  // a second signal ends the process at once
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void Runner::removeFtpCopy() {
    // A separately built copy of the FTP module beside the program is an old installation's
    // leftover; the module is part of the library now. A failure to delete is ignored.
    const std::string copy = findNoCase(context_->globals().progdir, "ftp_proc.so");
    std::error_code ignored;
    std::filesystem::remove(copy, ignored);
}

void Runner::log(const std::string& line) {
    if (logging_) (void)appendLogLine(runnerLogPath(context_->globals()), line);
}

void Runner::dispatch() {
    const Transfer transfer = transferOf(word_);
    if (transfer == Transfer::None) return;
    moduleName_ = transfer == Transfer::Import ? "KQ_IMPRT" : "KQ_EXPRT";
    const std::string file = transfer == Transfer::Import ? "kq_imprt.so" : "kq_exprt.so";
    const RunnerGlobals& g = context_->globals();
    ModuleRun run{*this};
    runningModule = &run;
    try {
        runModule({g.progdir, g.basedir}, file, moduleName_);
    } catch (const std::exception& e) {
        errors_->report(reportOf(e, moduleName_));
    } catch (...) {
        errors_->report({kUserDefinedError,
                         "Unbekannter Fehler im \xDC"
                         "bertragungsmodul.",
                         moduleName_, 0, std::nullopt});
    }
    runningModule = nullptr;
}

void Runner::moduleCalledExit() {
    runningModule = nullptr;
    errors_->report({kUserDefinedError,
                     "Das \xDC"
                     "bertragungsmodul hat das Programm beendet.",
                     moduleName_, 0, std::nullopt});
    ShutDown();
    std::fflush(nullptr);
    ::_exit(0);
}

void Runner::ShutDown(bool fromEvent) {
    if (shutDown_) return;
    shutDown_ = true;
    if (window_) window_->onClose = nullptr;
    if (goApp_) {
        goApp_->ReleaseForms();
        goApp_->ReleaseScreenForms();
    }
    if (context_) {
        context_->session().closeAll();
        context_->session().closeDatabase();
        context_->SetDefault();
    }
    if (goApp_) goApp_->Close_Mutex();
    hostScope_.reset();
    reports_.reset();
    goApp_.reset();
    if (errors_) errors_->SwitchOff();
    signals_.reset();
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    if (fromEvent) {
        // Called from the window or a signal while the module serves events: the module's
        // stack cannot be unwound from here, so the process ends now (the platform's
        // AfterQuit).
        std::fflush(nullptr);
        ::_exit(0);
    }
}

}  // namespace

int runPortiva(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const StartParameters parameters = readStartParameters(arguments);
    if (parameters.help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (!parameters.word) return 0;
    const bool display =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!display && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    Runner runner(parameters);
    std::atexit(exitGuard);
    runner.start();
    return 0;
}

}  // namespace portiva
