/*
 * Translates between COM numbers and tty devices in both directions. Listing starts with the
 * [PORTS] entries and fills the free numbers from the ttys in sysfs; looking up one port asks
 * [PORTS] first and then computes the name from the number, without checking that the device
 * exists. Check_Port builds on that lookup and opens the result. Settings and devices are read
 * anew at each call.
 */
#include "runner/util/serial_ports.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "runner/util/byte_text.h"

namespace portiva {
namespace {

// A name prefix and the COM number that its device 0 gets.
struct Family {
    const char* prefix;
    int first;
};
constexpr Family kFamilies[] = {{"ttyUSB", 65}, {"ttyACM", 129}, {"ttyS", 1}};

// The default COM number of a tty name; nothing for other names.
std::optional<int> defaultNumber(std::string_view name) {
    for (const Family& f : kFamilies) {
        if (!name.starts_with(f.prefix)) continue;
        const std::string_view digits = name.substr(std::string_view(f.prefix).size());
        // A bare prefix or a suffix such as "4a" is no port name, and two digits at most keep
        // std::stoi within range.
        if (digits.empty() || digits.size() > 2 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        return f.first + std::stoi(std::string(digits));
    }
    return std::nullopt;
}

// "COM3" → 3; "3" → 3.
std::optional<int> comNumber(std::string_view text) {
    text = trimView(text);
    // "COM" alone is not shortened and then fails the digit test. With three digits at most the
    // number stays below 1000; "COM0" and "COM256" fall outside the range checked last.
    if (text.size() > 3 && equalsNoCase(text.substr(0, 3), "COM")) text = text.substr(3);
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const int n = std::stoi(std::string(text));
    return n >= 1 && n <= 255 ? std::optional(n) : std::nullopt;
}

// The [PORTS] entries: COM number → device as written.
std::map<int, std::string> configuredPorts(const IniAccess& ini) {
    std::map<int, std::string> ports;
    const std::string keys = ini.Get_Ini_Keys("PORTS", "");
    std::size_t pos = 0;
    // The key names arrive as one string, separated by zero bytes.
    while (pos < keys.size()) {
        auto end = keys.find('\0', pos);
        if (end == std::string::npos) end = keys.size();
        const std::string key = keys.substr(pos, end - pos);
        pos = end + 1;
        const auto n = comNumber(key);
        const std::string device = trim(ini.Get_IniVal("PORTS", key));
        // A key that is no COM number or has a blank device is passed over. If "COM3" and "3" both
        // occur, the one listed later wins.
        if (n && !device.empty()) ports[*n] = device;
    }
    return ports;
}

std::string devicePath(const SystemAccess& system, const std::string& device) {
    return system.path(device.starts_with('/') ? device : "/dev/" + device);
}

}  // namespace

std::vector<SerialPort> serialPorts(const SystemAccess& system, const IniAccess& ini) {
    std::map<int, std::string> byNumber = configuredPorts(ini);
    // Last path components of the configured devices, used below so that a tty given another
    // number is not listed again under its default. Without a "/", rfind() gives npos, and npos +
    // 1 is 0, which keeps the whole name.
    std::vector<std::string> configuredNames;
    for (const auto& [n, device] : byNumber)
        configuredNames.push_back(device.substr(device.rfind('/') + 1));
    const std::string dir = system.path("/sys/class/tty/");
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            names.emplace_back(e->d_name);
        ::closedir(d);
    }
    for (const std::string& name : names) {
        const auto n = defaultNumber(name);
        // Numbers from [PORTS] are already in the map and are not replaced.
        if (!n || byNumber.count(*n)) continue;
        if (std::find(configuredNames.begin(), configuredNames.end(), name) !=
            configuredNames.end()) {
            continue;
        }
        if (name.starts_with("ttyS") && readSystemLine(dir + name + "/type") == "0") continue;
        byNumber[*n] = name;
    }
    std::vector<SerialPort> ports;
    for (const auto& [n, device] : byNumber)
        ports.push_back({n, device});
    return ports;
}

std::optional<std::string> portDevice(const SystemAccess& system, const IniAccess& ini,
                                      std::string_view port) {
    const std::string text = trim(port);
    if (const auto n = comNumber(text)) {
        const auto configured = configuredPorts(ini);
        if (const auto it = configured.find(*n); it != configured.end()) {
            return devicePath(system, it->second);
        }
        for (const Family& f : kFamilies) {
            // COM3 gives -62, -126 and 2, hence ttyS2; COM65 gives 0 in the first family, hence
            // ttyUSB0. With 64 devices each, the families cover 65-128, 129-192 and 1-64 without
            // overlap, and from 193 on only [PORTS] can name a device.
            const int offset = *n - f.first;
            if (offset >= 0 && offset < 64) {
                return devicePath(system, f.prefix + std::to_string(offset));
            }
        }
        return std::nullopt;
    }
    const std::string name = text.substr(text.rfind('/') + 1);
    // A device name is accepted bare or directly below /dev; "/etc/ttyS0" and "../ttyS0" are
    // refused although their last part fits.
    if (!defaultNumber(name) || (text.find('/') != std::string::npos && text != "/dev/" + name)) {
        return std::nullopt;
    }
    return devicePath(system, name);
}

bool Check_Port(const SystemAccess& system, const IniAccess& ini, std::string_view port) {
    const auto path = portDevice(system, ini, port);
    if (!path) return false;
    // O_CLOEXEC keeps the descriptor from a program that another thread starts meanwhile.
    const int fd = ::open(path->c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    // Opening is not enough, as a plain file opens too.
    const bool tty = ::isatty(fd) == 1;
    ::close(fd);
    return tty;
}

}  // namespace portiva
