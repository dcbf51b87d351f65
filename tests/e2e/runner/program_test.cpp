// The program portiva as a process, on installation folders made by each test.
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "runner/core/instance_lock.h"
#include "xbase/file/file.h"
#include "xbase/table/table.h"

namespace portiva {
namespace {

namespace fs = std::filesystem;

// Runs the portiva binary as a child process on a throwaway installation and judges it by its exit
// code, its standard error, the lines of LOG/PORTIVA.LOG and whether the instance lock can be
// taken afterwards. `run()` waits for the end of the process, while `startProcess()` leaves it
// running for the tests that send signals. Test and child must look at the same lock folder, so
// PORTIVA_LOCKDIR is set for both. The log grows from run to run, so a test with several runs
// either removes it in between or counts on from the earlier lines.
struct RunResult {
    // Also what `run()` answers for a process that crashed or was ended by a signal, where there
    // is no exit code to trust.
    int exitCode = -1;
    std::string err;
};

// "host # user", the text expected between the parentheses of a Start line. The zeroed buffer is
// one byte longer than what gethostname may fill, so the name stays terminated even when it is
// cut.
std::string identification() {
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    return std::string(host) + " # " + getpwuid(geteuid())->pw_name;
}

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/portiva-program-XXXXXX";
        base_ = std::string(mkdtemp(pattern)) + "/";
        for (const char* dir : {"PROGS", "SYS", "DATEN", "lock", "xdg"}) {
            fs::create_directories(base_ + dir);
        }
        // Written in mixed case on purpose for the expectations below: the module's log line shows
        // the station as KASSE1.
        writeFile("TILVERO.INI", "[GENERAL]\r\nSTATION=Kasse1\r\n");
        xbase::PosixFileSystem files;
        const std::string table = base_ + "DATEN/prckasse.dbf";
        xbase::Table::create(files, table, {{"KASSENR", 'N', 3}});
        auto t = xbase::Table::open(files, table, xbase::Access::Shared,
                                    std::chrono::milliseconds(2000));
        // The example modules report the record count of this table, hence "3 S\xE4tzen" in the
        // expected lines.
        for (int i = 0; i < 3; ++i)
            t->append(t->blankRecord());
        // One module gets a lower-case file name and the other an upper-case one; the transfer
        // test runs both, so the lookup must cope with either.
        installModule(EXAMPLE_MODULE_DIR "/kq_imprt.so", "kq_imprt.so");
        installModule(EXAMPLE_MODULE_DIR "/kq_exprt.so", "KQ_EXPRT.SO");
        ::setenv("PORTIVA_LOCKDIR", (base_ + "lock").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("PORTIVA_LOCKDIR");
        fs::remove_all(base_);
    }

    void writeFile(const std::string& relative, const std::string& bytes) {
        std::ofstream(base_ + relative, std::ios::binary) << bytes;
    }
    void installModule(const std::string& from, const std::string& name) {
        // Overwriting is needed because SetUp has already put the example module there; without
        // the option copy_file would throw.
        fs::copy_file(from, base_ + "PROGS/" + name, fs::copy_options::overwrite_existing);
    }
    // Each test module is built as kq_imprt.so in a folder named after its mode, so it replaces
    // the import module only. EXPORT still runs the example.
    void installTestModule(const std::string& mode) {
        installModule(std::string(TEST_MODULE_DIR) + "/" + mode + "/kq_imprt.so", "kq_imprt.so");
    }

    QProcessEnvironment environment(const std::map<std::string, std::string>& extra) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A test run may itself sit in a remote session or have a display. Variables inherited
        // from there would change the outcome, so they are dropped first.
        for (const char* name : {"SSH_CONNECTION", "XRDP_SESSION", "SESSIONNAME", "CLIENTNAME",
                                 "TALDOR_BASEDIR", "DISPLAY", "WAYLAND_DISPLAY"}) {
            env.remove(name);
        }
        env.insert("LC_ALL", "de_DE.UTF-8");
        env.insert("PORTIVA_LOCKDIR", QString::fromStdString(base_ + "lock"));
        env.insert("XDG_DATA_HOME", QString::fromStdString(base_ + "xdg"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Applied last, so that a case can set again what was removed above, such as CLIENTNAME.
        for (const auto& [k, v] : extra)
            env.insert(QString::fromStdString(k), QString::fromStdString(v));
        return env;
    }
    // The process is passed in and the result is void because ASSERT_TRUE can only be used in a
    // function that returns nothing.
    void startProcess(QProcess& p, const std::vector<std::string>& words,
                      const std::map<std::string, std::string>& extra = {}) const {
        QStringList args{"--base", QString::fromStdString(base_)};
        for (const auto& w : words)
            args << QString::fromStdString(w);
        p.setProcessEnvironment(environment(extra));
        p.start(QStringLiteral(BUILD_BIN_DIR "/portiva"), args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    RunResult run(const std::vector<std::string>& words,
                  const std::map<std::string, std::string>& extra = {}) const {
        QProcess p;
        startProcess(p, words, extra);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                p.readAllStandardError().toStdString()};
    }

    // Splits at LF in binary mode, so each line keeps its CR, which is why the patterns below end
    // in `\r`. A log that does not exist gives an empty list.
    std::vector<std::string> logLines() const {
        std::ifstream in(base_ + "LOG/PORTIVA.LOG", std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
    bool logExists() const { return fs::exists(base_ + "LOG/PORTIVA.LOG"); }
    // Polls up to 1000 times with 20 ms between, about 20 seconds, and returns silently even when
    // the lines never came; the tests check the count themselves afterwards.
    void waitForLogLines(std::size_t count) const {
        for (int i = 0; i < 1000 && logLines().size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // A probe: the lock it takes is held by a temporary that ends with the return statement, so a
    // later run is not blocked by it.
    bool lockIsFree() const { return InstanceLock::acquire("Global\\PORTIVA").has_value(); }

    std::string base_;
};

// Date, time, colon and blank at the head of a log line, for example "05.03.2014 17:04:09: ".
const std::string kStamp = R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d: )";

void expectStart(const std::string& line, const std::string& word, const std::string& id) {
    EXPECT_TRUE(std::regex_match(line, std::regex(kStamp + word + " Start \\(" + id + "\\)\r")))
        << line;
}

// The blank between "End" and the CR belongs to the line; regex_match compares the whole line, so
// it must be in the pattern.
void expectEnd(const std::string& line, const std::string& word) {
    EXPECT_TRUE(std::regex_match(line, std::regex(kStamp + word + " End \r"))) << line;
}

TEST_F(ProgramTest, TransferWordsAndTheirModules) {
    writeFile("xdg/TALDOR/TILVERO.INI", "[DIRECTORIES]\r\nDATA=fehlt\r\n");
    struct Case {
        std::vector<std::string> words;
        std::map<std::string, std::string> env;
        std::string logged;
        std::string module;  // the example's line, empty when no module runs
        std::string id;
    };
    const std::string id = identification();
    // The first word decides and is logged as typed: "KASSE", "IMPORT" runs no module, and
    // "export" stays in lower case. NOTS steps aside for the next word in the case with
    // SSH_CONNECTION, but alone it is the logged word itself. A client name is added to the
    // identification after a slash.
    const std::vector<Case> cases = {
        {{"IMPORT"}, {}, "IMPORT", "KQ_IMPRT", id},
        {{"export"}, {}, "export", "KQ_EXPRT", id},
        {{"IMPORTX"}, {{"CLIENTNAME", "FILIALE7"}}, "IMPORTX", "KQ_IMPRT", id + " / FILIALE7"},
        {{"NOTS", "IMPORT"},
         {{"SSH_CONNECTION", "10.1.1.2 4711 10.1.1.1 22"}},
         "IMPORT",
         "KQ_IMPRT",
         id},
        {{"NOTS"}, {}, "NOTS", "", id},
        {{"KASSE", "IMPORT"}, {}, "KASSE", "", id},
    };
    for (const Case& c : cases) {
        fs::remove_all(base_ + "LOG");
        const RunResult r = run(c.words, c.env);
        EXPECT_EQ(r.exitCode, 0);
        const auto lines = logLines();
        // Start and End make two lines; a module that runs adds its own between them.
        ASSERT_EQ(lines.size(), c.module.empty() ? 2u : 3u) << c.logged << "\n" << r.err;
        expectStart(lines.front(), c.logged, c.id);
        expectEnd(lines.back(), c.logged);
        if (!c.module.empty()) {
            // The log is in Windows-1252, so the umlaut is the single byte E4. On standard error
            // the same text arrives as UTF-8, C3 A4.
            EXPECT_TRUE(std::regex_match(
                lines[1], std::regex(kStamp + " " + c.module +
                                     " \\(\\.T\\.\\): prckasse mit 3 S\xE4tzen, Station KASSE1\r")))
                << lines[1];
        }
    }
}

TEST_F(ProgramTest, NothingIsWrittenWhenTheStartFails) {
    struct Case {
        std::string what;
        std::vector<std::string> words;
        std::function<void()> prepare;
        std::map<std::string, std::string> env;
    };
    // The lambdas reach `base_` through `this`, so they see the folder made by the SetUp of their
    // own case, not the one that existed when this list was built.
    const std::vector<Case> cases = {
        {"no parameter", {}, [] {}, {}},
        {"no settings file", {"IMPORT"}, [&] { fs::remove(base_ + "TILVERO.INI"); }, {}},
        {"no data folder", {"IMPORT"}, [&] { fs::remove_all(base_ + "DATEN"); }, {}},
        {"no PROGS folder", {"IMPORT"}, [&] { fs::remove_all(base_ + "PROGS"); }, {}},
        {"data folder of the per-user file missing",
         {"IMPORT"},
         [&] {
             fs::create_directories(base_ + "xdg/TALDOR");
             writeFile("xdg/TALDOR/TILVERO.INI", "[DIRECTORIES]\r\nDATA=fehlt\r\n");
         },
         {{"XRDP_SESSION", "7"}}},
        {"data on an unmapped drive",
         {"EXPORT"},
         [&] { writeFile("TILVERO.INI", "[DIRECTORIES]\r\nDATA=Q:\\DATEN\r\n"); },
         {}},
    };
    for (const Case& c : cases) {
        SetUp();
        c.prepare();
        const RunResult r = run(c.words, c.env);
        // A failed start also ends with 0, so the exit code alone proves nothing; the missing log
        // and the free lock do.
        EXPECT_EQ(r.exitCode, 0) << c.what;
        EXPECT_FALSE(logExists()) << c.what;
        EXPECT_TRUE(lockIsFree()) << c.what;
        TearDown();
    }
    // The loop ended with a TearDown. This call gives the fixture a folder and a lock variable
    // again for the TearDown that GoogleTest runs itself.
    SetUp();
}

TEST_F(ProgramTest, ALogThatCannotBeWrittenIsIgnored) {
    fs::create_directories(base_ + "LOG/PORTIVA.LOG");  // a folder where the file should be
    const RunResult r = run({"IMPORT"});
    EXPECT_EQ(r.exitCode, 0);
    // The module's line on standard error shows that the import ran to its work although no log
    // could be opened.
    EXPECT_NE(r.err.find("PORTIVA Zeile: KQ_IMPRT (.T.): prckasse mit 3 S\xC3\xA4tzen"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(lockIsFree());
}

TEST_F(ProgramTest, SecondRunnerEndsAtOnceAndAKilledOneLeavesNoLock) {
    installTestModule("wait");
    QProcess first;
    startProcess(first, {"IMPORT"});
    // The Start line shows that the first runner is past its start. From here on it must hold the
    // lock while its module waits.
    waitForLogLines(1);
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_FALSE(lockIsFree());

    const RunResult second = run({"EXPORT"});
    EXPECT_EQ(second.exitCode, 0);
    // The refused runner leaves no trace: it exits with 0 and adds no line, and the first one
    // keeps running.
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(pid_t(first.processId()), SIGKILL);
    // SIGKILL gives the process no chance to clean up, so the lock has to vanish with the process
    // itself.
    first.waitForFinished(10000);
    EXPECT_TRUE(lockIsFree());
    const RunResult third = run({"EXPORT"});
    const auto lines = logLines();
    // One Start line of the killed runner, without an End, plus Start, module line and End of the
    // third run; hence the indexes 1 and 3.
    ASSERT_EQ(lines.size(), 4u) << third.err;
    expectStart(lines[1], "EXPORT", identification());
    expectEnd(lines[3], "EXPORT");
}

TEST_F(ProgramTest, SigtermShutsDownWithoutEndLine) {
    installTestModule("wait");
    QProcess runner;
    startProcess(runner, {"IMPORT"});
    // Waiting for the Start line makes the signal arrive while the module is running and not
    // during the start.
    waitForLogLines(1);
    ::kill(pid_t(runner.processId()), SIGTERM);
    ASSERT_TRUE(runner.waitForFinished(10000));
    EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runner.exitCode(), 0);
    // The runner leaves in an orderly way, with a normal exit and code 0, but only the Start line
    // is in the log.
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_TRUE(lockIsFree());
}

TEST_F(ProgramTest, FailingModulesReachTheErrorHandler) {
    struct Case {
        std::string what;
        std::function<void()> prepare;
        std::string message;  // as the log holds it (CR as blank)
        bool endLine;
    };
    // Every case replaces or removes the same kq_imprt.so, so one installation serves them all in
    // any order. Only the module that calls exit gets no End line, because the program ends inside
    // it.
    const std::vector<Case> cases = {
        {"throws", [&] { installTestModule("throw"); },
         "[1098] Importdatei ist besch\xE4"
         "digt  Method:    KQ_IMPRT",
         true},
        {"other interface", [&] { installTestModule("abi"); },
         "passt nicht zu diesem Programm (Schnittstelle 2, erwartet 1).  Method:    KQ_IMPRT",
         true},
        {"not a shared object", [&] { writeFile("PROGS/kq_imprt.so", "kein Modul"); },
         "kann nicht geladen werden", true},
        {"missing", [&] { fs::remove(base_ + "PROGS/kq_imprt.so"); },
         "[1] Das \xDC"
         "bertragungsmodul kq_imprt.so wurde nicht gefunden.  Method:    KQ_IMPRT",
         true},
        {"calls exit", [&] { installTestModule("exit"); },
         "Das \xDC"
         "bertragungsmodul hat das Programm beendet.  Method:    KQ_IMPRT",
         false},
    };
    for (const Case& c : cases) {
        fs::remove_all(base_ + "LOG");
        c.prepare();
        const RunResult r = run({"IMPORT"});
        // This holds for the module that calls `exit(3)` too: its code does not become the
        // runner's.
        EXPECT_EQ(r.exitCode, 0) << c.what;
        EXPECT_NE(r.err.find("PORTIVA Meldung: PORTIVA: ["), std::string::npos) << r.err;
        const auto lines = logLines();
        // Start, error message and, unless the module ended the program, End.
        ASSERT_EQ(lines.size(), c.endLine ? 3u : 2u) << c.what << "\n" << r.err;
        expectStart(lines[0], "IMPORT", identification());
        EXPECT_NE(lines[1].find(c.message), std::string::npos) << c.what << ": " << lines[1];
        if (c.endLine) expectEnd(lines[2], "IMPORT");
        EXPECT_TRUE(lockIsFree()) << c.what;
    }
}

TEST_F(ProgramTest, ErrorsAfterTheHandlerWentOffAreStillLogged) {
    installTestModule("twice");
    const RunResult r = run({"IMPORT"});
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 4u) << r.err;
    // The first error was reported by the module with its own method name, KQ_LESEN. The thrown
    // one carries none and is logged under the module's name.
    EXPECT_NE(lines[1].find("[1705] Zugriff verweigert  Method:    KQ_LESEN"), std::string::npos)
        << lines[1];
    // The first message timed out, so the handler is off: the default handling logs the second.
    EXPECT_NE(lines[2].find("[1098] Zweiter Fehler (KQ_IMPRT)"), std::string::npos) << lines[2];
    expectEnd(lines[3], "IMPORT");
}

}  // namespace
}  // namespace portiva
