// Sounds, session ends, desktop links, machine properties and host names on a fake system.
#include <gtest/gtest.h>
#include <unistd.h>

#include "runner/util/desktop_links.h"
#include "runner/util/fake_system.h"
#include "runner/util/host_address.h"
#include "runner/util/machine_properties.h"
#include "runner/util/recording_user_interface.h"
#include "runner/util/session_end.h"
#include "runner/util/sounds.h"

namespace portiva {
namespace {

using testing::FakeSystem;
using testing::RecordingCommandRunner;
using Words = std::vector<std::string>;

// Gives each test a fresh fake system with a settings file, and a SystemAccess whose commands are
// recorded instead of run, so expectations can compare whole command lines.
class SystemMiscTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Drive X: leads to the folder /x under the fake root, so "X:\\klang\\gong.wav" is looked
        // for in /x/klang there.
        sys_.write("/TILVERO.INI", "[DRIVES]\r\nX=" + sys_.path("/x") + "\r\n");
    }
    DriveMap drives() const { return DriveMap(IniAccess(sys_.path("/TILVERO.INI")), ""); }

    FakeSystem sys_;
    // The order of these members matters: they are initialised as declared, and access_ fills
    // runner_ through its address. Were runner_ declared after it, its nullptr would overwrite the
    // pointer again; sys_ has to exist before both.
    RecordingCommandRunner* runner_ = nullptr;
    std::unique_ptr<SystemAccess> access_ = sys_.access(&runner_);
};

TEST_F(SystemMiscTest, PlaySoundChoosesFileOrThemeSound) {
    // The names on disk differ in case from the texts asked for, and the expected commands carry
    // the spelling on disk: "DING.WAV" has to play ding.wav.
    sys_.write("/SYS/ding.wav", "RIFF");
    sys_.write("/x/klang/Gong.WAV", "RIFF");
    sys_.write("/cwd/5.wav", "RIFF");
    const std::string sysdir = sys_.path("/SYS/");
    // The current folder belongs to the whole process, so it is saved here and restored at the
    // end; the case "5" needs it to be /cwd, where 5.wav lies.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(sys_.path("/cwd").c_str()), 0);
    // "Glocke" has neither ".WAV", a leading digit nor a length of one, so no rule applies; "7"
    // does apply the digit rule but finds no file.
    const std::pair<std::string, Words> cases[] = {
        {"DING.WAV", {"pw-play", sysdir + "ding.wav"}},
        {"X:\\klang\\gong.wav", {"pw-play", sys_.path("/x/klang/Gong.WAV")}},
        {"5", {"pw-play", "./5.wav"}},  // the file 5.WAV, not a system sound
        {"*", {"canberra-gtk-play", "-i", "dialog-information"}},
        {"h", {"canberra-gtk-play", "-i", "dialog-error"}},
        {"x", {"canberra-gtk-play", "-i", "bell"}},
        {"7", {}},          // no 7.WAV
        {"fehlt.wav", {}},  // no such file
        {"Glocke", {}},
        {"", {}},
    };
    for (const auto& [text, argv] : cases)
        EXPECT_EQ(Play_Sound(*access_, drives(), text, sysdir), argv) << text;
    // With only aplay installed the search passes over pw-play and paplay, and the command gains
    // "-q". The theme sound below then gives nothing, since canberra-gtk-play counts as not
    // installed.
    runner_->installed = [](const std::string& p) { return p == "aplay"; };
    EXPECT_EQ(Play_Sound(*access_, drives(), "ding.wav", sysdir),
              (Words{"aplay", "-q", sysdir + "ding.wav"}));
    EXPECT_EQ(Play_Sound(*access_, drives(), "!", sysdir), Words{});
    ASSERT_EQ(::chdir(cwd), 0);
    // Shows that sounds went through start and not run, so the caller is not held up while one
    // plays.
    for (const auto& call : *runner_->calls)
        EXPECT_FALSE(call.waited);
}

TEST_F(SystemMiscTest, CloseWindowsModes) {
    // The sums show which bit wins: 6 is 2 + 4, a forced restart; 12 is 8 + 4, a forced power-off;
    // 15 has every bit and restarts. Force alone, "4", changes nothing about ending a session. Of
    // the refused texts, "16" is out of range, "-1" and "x" hold something other than digits, and
    // "1.5" is also too long.
    const std::pair<const char*, Words> cases[] = {
        {"0", {"loginctl", "terminate-session", "c7"}},
        {"4", {"loginctl", "terminate-session", "c7"}},
        {"1", {"systemctl", "poweroff"}},
        {"8", {"systemctl", "poweroff"}},
        {"2", {"systemctl", "reboot"}},
        {"6", {"systemctl", "reboot", "--check-inhibitors=no"}},
        {"12", {"systemctl", "poweroff", "--check-inhibitors=no"}},
        {"15", {"systemctl", "reboot", "--check-inhibitors=no"}},
        {"16", {}},
        {"-1", {}},
        {"x", {}},
        {"", {}},
        {"1.5", {}},
    };
    for (const auto& [mode, argv] : cases)
        EXPECT_EQ(sessionEndCommand(mode, "c7", 1000), argv) << mode;
    // Without a session id the command falls back to the user, whose number becomes text.
    EXPECT_EQ(sessionEndCommand("0", "", 1000), (Words{"loginctl", "terminate-user", "1000"}));
    // Through the injected runner only: the test never ends a session.
    EXPECT_EQ(Close_Windows(*access_, "2"), (Words{"systemctl", "reboot"}));
    EXPECT_EQ(Close_Windows(*access_, "99"), Words{});
    // "99" passes the digit check but exceeds 15, so only the restart before it may have been
    // recorded.
    ASSERT_EQ(runner_->calls->size(), 1u);
}

TEST_F(SystemMiscTest, GoUrlAndShowEmail) {
    sys_.write("/x/bericht.pdf", "%PDF");
    RecordingUserInterface ui;
    // In these cases 42 stands for an address handed to the user interface, 2 for a file that is
    // not there, 31 for an action or address that is turned down, and -1 for a blank text. The web
    // address keeps its blank.
    EXPECT_EQ(GoUrl(ui, drives(), "https://example.org/a b", "OPEN", "/tmp"), 42);
    EXPECT_EQ(GoUrl(ui, drives(), "X:\\bericht.pdf", "open", "/tmp"), 42);
    // A name without a folder is looked up in the folder given last, and an empty action works
    // like "open".
    EXPECT_EQ(GoUrl(ui, drives(), "bericht.pdf", "", sys_.path("/x")), 42);
    EXPECT_EQ(GoUrl(ui, drives(), "fehlt.pdf", "OPEN", sys_.path("/x")), 2);
    EXPECT_EQ(GoUrl(ui, drives(), "X:\\bericht.pdf", "PRINT", "/tmp"), 31);
    EXPECT_EQ(GoUrl(ui, drives(), "  ", "OPEN", "/tmp"), -1);
    // Only the three successful calls may appear: the missing file, "PRINT" and the blank text
    // must fail before the interface is asked. Both spellings of the report end in the same file
    // address.
    EXPECT_EQ(ui.texts("url"),
              (Words{"https://example.org/a b", "file://" + sys_.path("/x/bericht.pdf"),
                     "file://" + sys_.path("/x/bericht.pdf")}));
    // From here the interface itself refuses, which has to give 31 even for a well-formed address.
    ui.refuseUrls = true;
    EXPECT_EQ(GoUrl(ui, drives(), "https://example.org", "OPEN", "/tmp"), 31);

    // "+", "&" and the line end are escaped, as a bare "&" in the body would begin a new mailto
    // field; blanks stay as they are.
    EXPECT_EQ(emailAddress("info@kasse.de", "Export fertig", "Zeile 1+2\r\nA&B"),
              "mailto:info@kasse.de?Subject=Export fertig&Body=Zeile 1%2B2%0D%0AA%26B");
    RecordingUserInterface mail;
    // A mail is opened through the same call as a web address, so it is recorded under "url" too.
    EXPECT_EQ(ShowEmail(mail, drives(), "a@b.de", "Hallo Welt", "x", "/tmp"), 42);
    EXPECT_EQ(mail.texts("url"), Words{"mailto:a@b.de?Subject=Hallo Welt&Body=x"});
}

TEST_F(SystemMiscTest, MachinePropertiesFromTheirLinuxHomes) {
    // Every source is a small file under the fake root, so the expected values do not depend on
    // the machine that runs the test. No BIOS serial number is written, which is why that property
    // is expected empty.
    sys_.write("/sys/class/dmi/id/sys_vendor", "LENOVO\n");
    sys_.write("/sys/class/dmi/id/product_name", "20L5CTO1WW\n");
    sys_.write("/sys/class/dmi/id/bios_vendor", "LENOVO\n");
    sys_.write("/sys/class/dmi/id/bios_version", "N24ET75W (1.50 )\n");
    sys_.write("/sys/class/dmi/id/bios_date", "03/16/2023\n");
    sys_.write("/proc/sys/kernel/hostname", "kasse03\n");
    sys_.write("/proc/meminfo", "MemTotal:        8000000 kB\nMemAvailable:    5000000 kB\n");
    // Two logical processors share physical id 0, so the expected counts are one processor and two
    // logical ones. The clock 1896.004 is expected as the whole number 1896.
    sys_.write("/proc/cpuinfo",
               "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) "
               "i5-8350U CPU @ 1.70GHz\nphysical id\t: 0\nsiblings\t: 2\ncpu cores\t: 2\n"
               "cpu MHz\t\t: 1896.004\n\nprocessor\t: 1\nvendor_id\t: GenuineIntel\n"
               "physical id\t: 0\n\n");
    sys_.write("/etc/os-release",
               "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian "
               "GNU/Linux\"\nVERSION_ID=\"12\"\n");
    sys_.write("/proc/stat", "cpu 1 2 3\nbtime 1700000000\n");
    sys_.write("/sys/class/net/enp0s31f6/address", "8c:16:45:aa:bb:cc\n");
    sys_.write("/sys/class/net/wlp2s0/address", "e4:70:b8:11:22:33\n");
    sys_.write("/sys/class/net/lo/address", "00:00:00:00:00:00\n");
    // Stands in for lsblk with two disks and an optical drive between them; any other program gets
    // a default result. The drive of type "rom" must not count as a disk, so sdb is the second
    // disk and gets the number 1, not 2.
    runner_->answer = [](const RecordingCommandRunner::Call& call) {
        if (call.argv[0] != "lsblk") return ProgramResult{};
        return ProgramResult{true, true, 0,
                             "NAME=\"sda\" MODEL=\"SAMSUNG MZ7LN256\" SERIAL=\"S3TA\" "
                             "SIZE=\"256060514304\" TRAN=\"sata\" TYPE=\"disk\" RM=\"0\"\n"
                             "NAME=\"sr0\" MODEL=\"DVD\" SERIAL=\"\" SIZE=\"0\" TRAN=\"sata\" "
                             "TYPE=\"rom\" RM=\"1\"\n"
                             "NAME=\"sdb\" MODEL=\"Cruzer Blade\" SERIAL=\"4C53\" "
                             "SIZE=\"16008609792\" TRAN=\"usb\" TYPE=\"disk\" RM=\"1\"\n"};
    };
    // Some values are converted: 8000000 kB times 1024 gives 8192000000 bytes, while free memory
    // stays in kB. The boot time 1700000000 is 14 November 2023, 22:13:20 in universal time. The
    // host name and the hardware address turn to capitals. An unknown class or property gives "?",
    // unlike a known one without a value, which gives an empty text.
    const struct {
        const char *cls, *prop, *value;
    } cases[] = {
        {"Win32_ComputerSystem", "Manufacturer", "LENOVO"},
        {"win32_computersystem", "MODEL", "20L5CTO1WW"},
        {"Win32_ComputerSystem", "Name", "KASSE03"},
        {"Win32_ComputerSystem", "TotalPhysicalMemory", "8192000000"},
        {"Win32_ComputerSystem", "NumberOfProcessors", "1"},
        {"Win32_ComputerSystem", "NumberOfLogicalProcessors", "2"},
        {"Win32_BIOS", "SMBIOSBIOSVersion", "N24ET75W (1.50 )"},
        {"Win32_BIOS", "ReleaseDate", "20230316000000.000000+000"},
        {"Win32_BIOS", "SerialNumber", ""},  // only root may read it
        {"Win32_OperatingSystem", "Caption", "Debian GNU/Linux 12 (bookworm)"},
        {"Win32_OperatingSystem", "BuildNumber", "12"},
        {"Win32_OperatingSystem", "FreePhysicalMemory", "5000000"},
        {"Win32_OperatingSystem", "LastBootUpTime", "20231114221320.000000+000"},
        {"Win32_Processor", "Name", "Intel(R) Core(TM) i5-8350U CPU @ 1.70GHz"},
        {"Win32_Processor", "NumberOfCores", "2"},
        {"Win32_Processor", "MaxClockSpeed", "1896"},
        {"Win32_DiskDrive", "Model", "Cruzer Blade"},  // the last disk
        {"Win32_DiskDrive", "InterfaceType", "USB"},
        {"Win32_DiskDrive", "DeviceID", "\\\\.\\PHYSICALDRIVE1"},
        {"Win32_NetworkAdapterConfiguration", "MACAddress", "E4:70:B8:11:22:33"},
        {"Win32_NetworkAdapterConfiguration", "IPAddress", ""},
        {"Win32_NetworkAdapterConfiguration", "IPEnabled", ".F."},
        {"Win32_Processor", "Stepping", "?"},
        {"Win32_Printer", "Name", "?"},
        {"", "", "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetWmiProperty(*access_, c.cls, c.prop), c.value) << c.cls << "." << c.prop;
    // A total that is no number must give "?" and not a size of 0.
    sys_.write("/proc/meminfo", "MemTotal:        viel kB\n");
    EXPECT_EQ(GetWmiProperty(*access_, "Win32_ComputerSystem", "TotalPhysicalMemory"), "?");
}

// The names need no outside server: a numeric address comes back as itself, and the ending
// ".invalid" is reserved so that it never resolves.
TEST(HostAddressTest, FirstIpv4AddressOrEmpty) {
    EXPECT_EQ(IPNumFromName("localhost"), "127.0.0.1");
    EXPECT_EQ(IPNumFromName("127.0.0.7"), "127.0.0.7");
    EXPECT_EQ(IPNumFromName(""), "");
    EXPECT_EQ(IPNumFromName("kein-rechner.invalid"), "");
    // Checked only when the test runs as root; for other users nothing is claimed, so the test
    // passes under either kind of account.
    if (::geteuid() == 0) {
        EXPECT_TRUE(IsAdmin());
    }
}

}  // namespace
}  // namespace portiva
