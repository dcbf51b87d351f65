// Serial ports on a fake sysfs, with real ttys (pseudo-terminals) behind the fake /dev names.
#include "runner/util/serial_ports.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include "runner/util/fake_system.h"

namespace portiva {
namespace {

// One pseudo-terminal stands behind both ttyS0 and ttyUSB0, so ports can be opened without
// hardware. The sysfs entries and the /dev entries are set up separately: ttyACM1 is listed but
// has no device.
class SerialPortsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[128];
        // Fills `name` with the path of the slave side, the target of the links below. The master
        // must stay open until TearDown, or the slave could no longer be opened.
        ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        for (const char* tty : {"ttyS0", "ttyS2"})
            sys_.write(std::string("/sys/class/tty/") + tty + "/type", "4\n");
        sys_.write("/sys/class/tty/ttyS1/type", "0\n");  // a placeholder without UART
        sys_.makeDir("/sys/class/tty/ttyUSB0");
        // Matches none of the prefixes and must not appear in the list.
        sys_.makeDir("/sys/class/tty/tty1");
        sys_.makeDir("/sys/class/tty/ttyACM1");
        sys_.link(name, "/dev/ttyS0");
        sys_.link(name, "/dev/ttyUSB0");
        // Can be opened but is no terminal, which tests the isatty() step.
        sys_.write("/dev/ttyS2", "a plain file");
        ini("");
    }
    void TearDown() override {
        ::close(master_);
        ::close(slave_);
    }
    void ini(const std::string& bytes) { sys_.write("/TILVERO.INI", bytes); }
    // Built anew for each use, after ini() has replaced the file.
    IniAccess settings() const { return IniAccess(sys_.path("/TILVERO.INI")); }

    testing::FakeSystem sys_;
    // Made from sys_, which must therefore be declared before it.
    std::unique_ptr<SystemAccess> access_ = sys_.access();
    int master_ = -1, slave_ = -1;
};

// SerialPort has no equality operator; pairs can be compared as whole lists.
std::vector<std::pair<int, std::string>> flat(const std::vector<SerialPort>& ports) {
    std::vector<std::pair<int, std::string>> out;
    for (const SerialPort& p : ports)
        out.emplace_back(p.number, p.device);
    return out;
}

TEST_F(SerialPortsTest, TtysUnderTheirNumbers) {
    using Rows = std::vector<std::pair<int, std::string>>;
    // ttyACM1 is 129 + 1 = 130. ttyS1 is missing because of its type 0, so number 2 stays free.
    EXPECT_EQ(flat(serialPorts(*access_, settings())),
              (Rows{{1, "ttyS0"}, {3, "ttyS2"}, {65, "ttyUSB0"}, {130, "ttyACM1"}}));
    // ttyUSB0 moves from 65 to 4 and is not listed twice. The path under COM9 is reported as
    // written, though no such file exists here.
    ini("[PORTS]\r\nCOM4=ttyUSB0\r\nCOM9=/dev/serial/by-id/usb-Waage\r\n");
    EXPECT_EQ(flat(serialPorts(*access_, settings())), (Rows{{1, "ttyS0"},
                                                             {3, "ttyS2"},
                                                             {4, "ttyUSB0"},
                                                             {9, "/dev/serial/by-id/usb-Waage"},
                                                             {130, "ttyACM1"}}));
}

TEST_F(SerialPortsTest, CheckPortOpensTtysOnly) {
    // COM65 reaches the terminal as ttyUSB0, while COM2 leads to ttyS1, which has no entry in
    // /dev. The paths outside /dev fail before anything is opened.
    const struct {
        const char* port;
        bool ok;
    } cases[] = {
        {"COM1", true},       {"com1", true},        {"1", true},         {"ttyS0", true},
        {"/dev/ttyS0", true}, {"COM65", true},       {"COM3", false},  // a plain file
        {"COM2", false},      {"ttyS7", false},      {"LPT1", false},     {"COM0", false},
        {"COM256", false},    {"/etc/ttyS0", false}, {"../ttyS0", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Check_Port(*access_, settings(), c.port), c.ok) << c.port;
    // The setting takes COM3 away from the plain file ttyS2 and gives it to the terminal.
    ini("[PORTS]\r\nCOM3=ttyUSB0\r\n");
    EXPECT_TRUE(Check_Port(*access_, settings(), "COM3"));
}

}  // namespace
}  // namespace portiva
