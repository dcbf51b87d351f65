// The system services on the runner's context and through the expression engine.
#include "runner/core/system_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "runner/core/runner_context.h"
#include "runner/util/fake_system.h"
#include "runner/util/program_run.h"
#include "runner/util/recording_user_interface.h"
#include "tests/support/test_installation.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/expr/expr_format.h"

namespace portiva {
namespace {

using namespace std::string_literals;
using samples::TestInstallation;
using testing::FakeSystem;
using testing::RecordingCommandRunner;

// A test prepares the fake system, then calls start() with the text of the settings file, and only
// then uses eval() or the context. System paths such as /proc, /sys and /etc are looked up below
// the root of `sys_`, so results do not depend on the machine's own devices.
class SystemServicesTest : public ::testing::Test {
  protected:
    void start(const std::string& settings) {
        // Must be written before the context is built, as loadSettings reads it at the end.
        inst_.writeFile("TILVERO.INI", settings);
        RunnerOptions o;
        o.baseDirectory = inst_.base();
        o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
        o.sessionSequenceFile = inst_.path("seq");
        o.systemRoot = sys_.root();
        // The call list and the plain pointers are taken before the objects are moved into the
        // options. From then on `runner_` and `ui_` point to objects they do not own and must not
        // be used after `ctx_` is gone.
        auto commands = std::make_unique<RecordingCommandRunner>();
        calls_ = commands->calls;
        runner_ = commands.get();
        o.commands = std::move(commands);
        auto ui = std::make_unique<RecordingUserInterface>();
        ui_ = ui.get();
        o.ui = std::move(ui);
        ctx_ = std::make_unique<RunnerContext>(std::move(o));
        ctx_->loadSettings();
    }
    // Evaluates in the runner's context and gives the displayed text, so a logical compares as
    // ".T." and a whole number as "2".
    std::string eval(const std::string& text) {
        const xbase::Expression e = xbase::Expression::parse(text);
        return xbase::displayText(e.evaluate(ctx_->evalContext()), ctx_->evalSettings());
    }

    TestInstallation inst_;
    FakeSystem sys_;
    std::shared_ptr<std::vector<RecordingCommandRunner::Call>> calls_;
    RecordingCommandRunner* runner_ = nullptr;
    RecordingUserInterface* ui_ = nullptr;
    // Declared last and so destroyed first, while the folders it works in still exist.
    std::unique_ptr<RunnerContext> ctx_;
};

TEST_F(SystemServicesTest, DriveOperationsInExpressions) {
    sys_.makeDir("/media/stick");
    // The mount line, the removable mark and the partition folder together make sdb1 a removable
    // medium behind drive E, which gives type 2 below.
    sys_.write("/proc/self/mounts", "/dev/sdb1 " + sys_.path("/media/stick") + " vfat rw 0 0\n");
    sys_.write("/sys/block/sdb/removable", "1");
    sys_.makeDir("/sys/block/sdb/sdb1");
    // The name is in upper case while the pattern below is *.dbf, so the match must ignore case.
    sys_.write("/media/stick/ART.DBF", "x");
    start("[DRIVES]\r\nE=" + sys_.path("/media/stick") + "\r\n");
    // Z is not in the drive map, and each function fails in its own way: -1, .F. or an empty text.
    // The last three cases pass a wrong kind, which counts as an empty text and gives the same
    // failure results.
    const std::pair<const char*, const char*> cases[] = {
        {"CheckDrive('E')", "2"},
        {"CheckDrive('Z')", "-1"},
        {"Drive_Type('E:')", "2"},
        {"Drive_Type('Z')", ".F."},
        {"DriveExists('E')", ".T."},
        {"MediumReady('Z')", ".F."},
        {"ChkFile('E:\\*.dbf')", ".T."},
        {"ChkDir4Err('E:\\')", ".F."},
        {"Get_DevInstanceID('Z')", ""},
        {"Get_UfDevName('/devices/x')", ""},
        {"Eject_Device('/devices/x', .T.)", ".F."},
        {"CheckDrive(5)", "-1"},
        {"ChkFile(.NULL.)", ".F."},
        {"Drive_Type({^2024-01-01})", ".F."},
    };
    for (const auto& [expr, value] : cases)
        EXPECT_EQ(eval(expr), value) << expr;
}

TEST_F(SystemServicesTest, TheRunnersDirectoriesAreCheckedAndReadThroughTheDriveMap) {
    // Only DATEN exists at first, so that the check of IMPORT has a folder to create.
    sys_.makeDir("/srv/kasse/DATEN");
    start("[DRIVES]\r\nX=" + sys_.path("/srv/kasse") + "\r\n[DIRECTORIES]\r\nDATA=X:\\DATEN\r\n" +
          "IMPORT=X:\\IMPORT\\\r\n");
    // Both settings end up with forward slashes and one closing slash, whether they were written
    // with a final backslash or not.
    EXPECT_EQ(ctx_->globals().datdir, sys_.path("/srv/kasse/DATEN/"));
    EXPECT_EQ(ctx_->globals().impdir, sys_.path("/srv/kasse/IMPORT/"));
    EXPECT_FALSE(ChkDir4Err(*ctx_, ctx_->globals().datdir, false, true));
    // With `create` set the missing folder is made, so the answer is false as for an existing one.
    EXPECT_FALSE(ChkDir4Err(*ctx_, ctx_->globals().impdir, true, true));
    EXPECT_TRUE(std::filesystem::is_directory(sys_.path("/srv/kasse/IMPORT")));
    // `sysdir` does not exist and is not to be created, hence true; `noMessage` keeps the UI port
    // silent, as the last check proves.
    EXPECT_TRUE(ChkDir4Err(*ctx_, ctx_->globals().sysdir, false, true));
    EXPECT_TRUE(ui_->calls().empty());
}

TEST_F(SystemServicesTest, RegistryValuesThroughExpressions) {
    start("");
    EXPECT_EQ(eval("MakeRegKey('Portiva\\Kasse', 'Zahl', 42)"), ".T.");
    EXPECT_EQ(eval("MakeRegKey('Portiva\\Kasse', 'Name', 'Kasse 1')"), ".T.");
    // A date cannot be stored as a registry value and is refused.
    EXPECT_EQ(eval("MakeRegKey('Portiva\\Kasse', 'Datum', DATE())"), ".F.");
    // The key Neu was not made before, so changing it fails where MakeRegKey would succeed.
    EXPECT_EQ(eval("ModiRegKey('Neu', 'Zahl', 1)"), ".F.");
    // Key and value are spelt in another case than when they were written and must still be found.
    EXPECT_EQ(eval("ReadRegKey('portiva\\kasse', 'ZAHL', 'lnWert')"), ".T.");
    EXPECT_EQ(eval("lnWert"), "42");
    EXPECT_EQ(eval("ReadRegKey('Portiva\\Kasse', 'Name', 'lcWert')"), ".T.");
    EXPECT_EQ(eval("lcWert"), "Kasse 1");
    EXPECT_EQ(eval("ReadRegKey('Portiva\\Kasse', 'Fehlt', 'lcWert')"), ".F.");
    EXPECT_EQ(eval("lcWert"), "Kasse 1");  // unchanged
    // Without a REGISTRY setting the keys lie in the default folder: each part before the last is
    // a folder, and the last one a file ending in .key.
    EXPECT_TRUE(std::filesystem::exists(sys_.path("/etc/taldorsys/Portiva/Kasse.key")));
}

TEST_F(SystemServicesTest, PortListWithCom1AndCom3) {
    for (const char* tty : {"ttyS0", "ttyS2"})
        sys_.write(std::string("/sys/class/tty/") + tty + "/type", "4\n");
    // Type 0 marks a port without hardware, so ttyS1 is left out. COM numbers are one higher than
    // the device's, hence COM1 and COM3 but no COM2.
    sys_.write("/sys/class/tty/ttyS1/type", "0\n");
    start("");
    EXPECT_EQ(eval("GetAvailPorts()"), "-1");  // no temporary folder to hold the table
    inst_.makeDir("TEMP");
    // Selects an area of the caller's own, to show that opening the port table does not move the
    // selection.
    ctx_->session().select(5);
    EXPECT_EQ(eval("GetAvailPorts()"), "2");
    EXPECT_EQ(ctx_->session().currentNumber(), 5);  // the caller's area stays selected
    // Three rows for two ports: the "None" row is in the table but not in the count returned.
    EXPECT_EQ(eval("RECCOUNT('PortList')"), "3");
    // The session identifier in the file name keeps the tables of different runners apart.
    const std::string table =
        ctx_->globals().tmpdir + "portlist_" + ctx_->globals().gc_session + ".dbf";
    // An independent reader sees the rows and their types.
    const auto python = findProgram("/usr/bin/python3");
    if (python) {
        // Closed in the engine before the other program opens the file.
        ctx_->session().close("PortList");
        const auto rows =
            runProgram({*python, "-c",
                        "import dbf,sys\nt=dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)\n"
                        "for r in t: print(repr((r.cport.rstrip(), r.cdevice.rstrip(), r.nport, "
                        "r.lcurrent)))",
                        table},
                       {}, 30000);
        EXPECT_EQ(rows.value_or("<failed>"),
                  "('None', ' -', 0, False)\n('COM1', 'ttyS0', 1, False)\n"
                  "('COM3', 'ttyS2', 3, False)\n");
    }
    // The order nport and a call without "None" and with a lower limit.
    EXPECT_EQ(eval("GetAvailPorts(.F., 2)"), "1");
    // The limit 2 drops COM3 and .F. drops the "None" row, which leaves COM1 alone.
    EXPECT_EQ(eval("RECCOUNT('PortList')"), "1");
    EXPECT_EQ(eval("SEEK(1, 'PortList', 'nport')"), ".T.");
    // A character field comes back at its full width, here seven, so three blanks follow COM1.
    EXPECT_EQ(eval("PortList.cport"), "COM1   ");
}

TEST_F(SystemServicesTest, ProcessesDesktopAndRegionInExpressions) {
    sys_.write("/proc/sys/kernel/hostname", "kasse03\n");
    start("");
    // The expected values are std::string, not char pointers, because some results contain a zero
    // byte that would end a plain C string early.
    const std::pair<const char*, std::string> cases[] = {
        {"LaunchApp('sh -c \"exit 3\"', '', 'minimized')", "3"},
        {"LaunchApp(42)", "-1"},
        {"LaunchApp('sh -c \"exit 3\"', .NULL., 7, .T.)", "0"},  // wrong kinds: defaults
        {"IPNumFromName('localhost')", "127.0.0.1"},
        {"GetWmiProperty('Win32_ComputerSystem', 'Name')", "KASSE03"},
        {"GetWmiProperty('Win32_Fan', 'Name')", "?"},
        {"GoUrl('')", "-1"},
        {"GoUrl('https://example.org')", "42"},
        {"ShowEmail('a@b.de', 'Hallo Welt', 'x')", ".T."},
        {"Play_Sound('5')", ".T."},
        {"Close_Windows('99')", ".T."},
        {"Peek_Win_Msgs()", ".T."},
        {"GetRegionData(1031, 14)", ",\0"s},
        {"LEN(GetRegionData(1031, 31))", "9"},
        {"GetRegionData(1033, 15)", ",\0"s},
        {"GetRegionData(1031, 20)", "\x80\0"s},
        {"GetRegionData(9999, 14)", ""},
        {"GetRegionData(1031, 99)", ""},
    };
    for (const auto& [expr, value] : cases)
        EXPECT_EQ(eval(expr), value) << expr;
    // The recording UI port only notes the addresses. The empty one was refused before it got
    // there, so two remain.
    EXPECT_EQ(ui_->texts("url"),
              (std::vector<std::string>{"https://example.org",
                                        "mailto:a@b.de?Subject=Hallo Welt&Body=x"}));
    // It also shows that LaunchApp does not go through the recorded command runner, since the
    // programs above did run.
    EXPECT_TRUE(calls_->empty());  // no sound file 5.WAV, no valid mode
}

TEST_F(SystemServicesTest, DecimalPointFromTheKeyboardLanguage) {
    start("");
    // The environment belongs to the whole process, so DISPLAY is saved here and put back at the
    // end for the tests that follow.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    ::unsetenv("DISPLAY");
    // Without a display the language in LC_ALL decides. The first mark is the decimal point, the
    // second separates thousands.
    const std::pair<const char*, const char*> languages[] = {
        {"de_DE.UTF-8", ",."}, {"de_AT.UTF-8", ",."}, {"es_ES", ",."},
        {"de_CH.UTF-8", ".'"}, {"en_US.UTF-8", ".,"}, {"C", ".,"},
    };
    for (const auto& [lang, marks] : languages) {
        ::setenv("LC_ALL", lang, 1);
        eval("SetDecimalPoint()");
        EXPECT_EQ(ctx_->globals().gcdecimalsep + ctx_->globals().gcthousandsep, marks) << lang;
        // The evaluation settings must follow the globals, or numbers in expressions would keep
        // the old point.
        EXPECT_EQ(ctx_->evalSettings().point, marks[0]) << lang;
    }
    ::unsetenv("LC_ALL");
    // With a display the X keyboard map decides.
    ::setenv("DISPLAY", ":99", 1);
    // Stands in for the real setxkbmap, so no X server is needed. Of the layouts "ch,de" the first
    // one counts and gives the Swiss marks; de would give ",.".
    runner_->answer = [](const RecordingCommandRunner::Call&) {
        return ProgramResult{true, true, 0, "rules:      evdev\nlayout:     ch,de\n"};
    };
    eval("SetDecimalPoint()");
    EXPECT_EQ(calls_->back().argv, (std::vector<std::string>{"setxkbmap", "-query"}));
    EXPECT_EQ(ctx_->globals().gcdecimalsep + ctx_->globals().gcthousandsep, ".'");
    if (saved.empty())
        ::unsetenv("DISPLAY");
    else
        ::setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace portiva
