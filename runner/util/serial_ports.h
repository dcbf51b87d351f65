// Serial ports for scanners and scales: the system's ttys under their COM numbers.
//
// The serial devices are the entries ttyS*, ttyUSB* and ttyACM* of /sys/class/tty; a ttyS
// entry whose `type` is 0 names no UART and is left out (the kernel lists placeholders). Their
// numbers, as the installation's settings name ports ("COM3"):
//   ttyS<n> → n + 1, ttyUSB<n> → n + 65, ttyACM<n> → n + 129,
// unless the settings file's section [PORTS] gives a COM number its device ("COM3=ttyUSB0" or
// "COM3=/dev/serial/by-id/…"), which then takes that number from the default.
// Devices are opened under /dev of the system root.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/util/ini_access.h"
#include "runner/util/system_access.h"

namespace portiva {

struct SerialPort {
    int number = 0;      // the COM number
    std::string device;  // "ttyUSB0", or the path [PORTS] gives
};

// The system's serial ports in the order of their numbers.
std::vector<SerialPort> serialPorts(const SystemAccess& system, const IniAccess& ini);

// The device path of "COM3", "3", "ttyUSB0" or "/dev/ttyUSB0"; nothing for other texts.
std::optional<std::string> portDevice(const SystemAccess& system, const IniAccess& ini,
                                      std::string_view port);

// True when the device is a tty that can be opened (without waiting for a carrier and without
// becoming the controlling terminal); it is closed at once.
bool Check_Port(const SystemAccess& system, const IniAccess& ini, std::string_view port);

}  // namespace portiva
