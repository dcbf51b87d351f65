/*
 * Answers queries for Windows management properties from what a Linux system offers: files under
 * /proc, /sys and /etc, the output of lsblk, and a few system calls. GetWmiProperty picks one
 * builder by class name, and the builder returns one Object for each device, or a single one for
 * the machine. An entry without a value means that the property exists but the system has no
 * answer, which becomes an empty text; "?" stands for everything that could not be looked up. File
 * paths go through SystemAccess, while uname, USER and getifaddrs ask the running system directly.
 */
#include "runner/util/machine_properties.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "runner/util/byte_text.h"

namespace portiva {
namespace {

// One management object: upper-cased property name → value (nothing: the system has none).
using Object = std::map<std::string, std::optional<std::string>>;

// Turns a blank text into nothing, so that an empty system file and a missing value look the same
// to the builders.
std::optional<std::string> known(std::string value) {
    value = trim(value);
    if (value.empty()) return std::nullopt;
    return value;
}

std::optional<std::string> dmi(const SystemAccess& s, const char* name) {
    return known(readSystemLine(s.path(std::string("/sys/class/dmi/id/") + name)));
}

// "key : value" lines of /proc/cpuinfo and /proc/meminfo, in blocks separated by empty lines.
std::vector<std::map<std::string, std::string>> keyedBlocks(const std::string& path, char sep) {
    // Starts with one open block so that back() is valid from the first line on.
    std::vector<std::map<std::string, std::string>> blocks(1);
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (trim(line).empty()) {
            // Opens a new block only after a filled one, so several empty lines in a row leave no
            // empty blocks.
            if (!blocks.back().empty()) blocks.emplace_back();
            continue;
        }
        // Splits at the first separator, so a value may contain it again. Lines without one are
        // skipped, and a key repeated within a block keeps its last value.
        const auto at = line.find(sep);
        if (at != std::string::npos)
            blocks.back()[trim(line.substr(0, at))] = trim(line.substr(at + 1));
    }
    // Drops the block left open at the end. An unreadable file therefore gives no blocks at all,
    // which lets the callers tell "no data" from "one processor".
    if (blocks.back().empty()) blocks.pop_back();
    return blocks;
}

// A value of /proc/meminfo in kB ("MemTotal:  16318252 kB").
std::optional<std::string> memoryKb(const SystemAccess& s, const char* key) {
    const auto blocks = keyedBlocks(s.path("/proc/meminfo"), ':');
    if (blocks.empty() || !blocks[0].count(key)) return std::nullopt;
    const std::string v = blocks[0].at(key);
    // Cuts the unit off: "16318252 kB" becomes "16318252".
    return known(v.substr(0, v.find(' ')));
}

std::optional<std::string> times1024(const std::optional<std::string>& kb) {
    if (!kb) return std::nullopt;
    // From kB to bytes: "16318252" gives "16709890048". A text that is no number makes stoull
    // throw, which GetWmiProperty turns into "?".
    return std::to_string(std::stoull(*kb) * 1024);
}

// Gives the date format of the management interface. The time is broken down as UTC, which is why
// the offset at the end is fixed at +000: 0 gives "19700101000000.000000+000", 25 characters that
// fit the buffer.
std::string managementDate(std::time_t t) {
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S.000000+000", &tm);
    return buf;
}

// "MM/DD/YYYY" of the DMI BIOS date.
std::optional<std::string> biosDate(const std::optional<std::string>& d) {
    // The length and both slashes are checked so that the fixed cuts below hit year, month and
    // day: "03/15/2021" becomes "20210315000000.000000+000". Whether the parts are digits is not
    // checked.
    if (!d || d->size() != 10 || (*d)[2] != '/' || (*d)[5] != '/') return std::nullopt;
    return d->substr(6, 4) + d->substr(0, 2) + d->substr(3, 2) + "000000.000000+000";
}

std::map<std::string, std::string> osRelease(const SystemAccess& s) {
    std::map<std::string, std::string> values;
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(s.path(file), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos || line.starts_with('#')) continue;
            std::string v = line.substr(eq + 1);
            // Removes one enclosing pair of quotes; escapes inside the value stay as they are.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            values[line.substr(0, eq)] = v;
        }
        // The second file counts only when the first gave no values; the two are never merged.
        if (!values.empty()) break;
    }
    return values;
}

// A missing key and a blank value both give nothing.
std::optional<std::string> entry(const std::map<std::string, std::string>& m, const char* key) {
    const auto it = m.find(key);
    return it == m.end() ? std::nullopt : known(it->second);
}

std::string hostName(const SystemAccess& s) {
    return readSystemLine(s.path("/proc/sys/kernel/hostname"));
}

std::string machine() {
    utsname u{};
    return ::uname(&u) == 0 ? u.machine : "";
}

std::vector<Object> computerSystem(const SystemAccess& s) {
    const auto cpus = keyedBlocks(s.path("/proc/cpuinfo"), ':');
    // Counts distinct "physical id" values, while each block is one logical processor: eight
    // blocks with the ids 0 and 1 make 2 processors and 8 logical ones. Blocks without the id all
    // fall into package "0".
    std::set<std::string> packages;
    for (const auto& c : cpus)
        packages.insert(c.count("physical id") ? c.at("physical id") : "0");
    const char* user = std::getenv("USER");
    const std::string arch = machine();
    // The outer braces make the list, the inner ones its single object. A domain name of "(none)"
    // is the kernel's text for "not set" and is reported as WORKGROUP. The memory size is in bytes
    // here, unlike the sizes in operatingSystem.
    return {{
        {"MANUFACTURER", dmi(s, "sys_vendor")},
        {"MODEL", dmi(s, "product_name")},
        {"SYSTEMFAMILY", dmi(s, "product_family")},
        {"SYSTEMSKUNUMBER", dmi(s, "product_sku")},
        {"NAME", known(upper(hostName(s)))},
        {"DNSHOSTNAME", known(hostName(s))},
        {"DOMAIN", known(readSystemLine(s.path("/proc/sys/kernel/domainname")) == "(none)"
                             ? "WORKGROUP"
                             : readSystemLine(s.path("/proc/sys/kernel/domainname")))},
        {"TOTALPHYSICALMEMORY", times1024(memoryKb(s, "MemTotal"))},
        {"NUMBEROFPROCESSORS",
         cpus.empty() ? std::nullopt : known(std::to_string(packages.size()))},
        {"NUMBEROFLOGICALPROCESSORS",
         cpus.empty() ? std::nullopt : known(std::to_string(cpus.size()))},
        {"SYSTEMTYPE", arch == "x86_64"    ? known("x64-based PC")
                       : arch == "aarch64" ? known("ARM64-based PC")
                                           : known(arch)},
        {"USERNAME", known(user ? user : "")},
    }};
}

std::vector<Object> bios(const SystemAccess& s) {
    // Read once, as the same text serves three properties.
    const auto version = dmi(s, "bios_version");
    return {{
        {"MANUFACTURER", dmi(s, "bios_vendor")},
        {"NAME", version},
        {"VERSION", version},
        {"SMBIOSBIOSVERSION", version},
        {"RELEASEDATE", biosDate(dmi(s, "bios_date"))},
        {"SERIALNUMBER", dmi(s, "product_serial")},
    }};
}

std::vector<Object> operatingSystem(const SystemAccess& s) {
    const auto os = osRelease(s);
    std::optional<std::string> boot;
    std::ifstream stat(s.path("/proc/stat"), std::ios::binary);
    for (std::string line; std::getline(stat, line);) {
        // "btime" holds the boot time in seconds since 1970; the six characters skipped are the
        // word and its blank. A malformed number throws, and the query then gives "?" whichever
        // property was asked for.
        if (line.starts_with("btime ")) boot = managementDate(std::stol(line.substr(6)));
    }
    const std::string arch = machine();
    // The names and the build number come from os-release, but VERSION is the kernel release. The
    // two memory sizes stay in kB.
    return {{
        {"CAPTION", entry(os, "PRETTY_NAME")},
        {"NAME", entry(os, "PRETTY_NAME")},
        {"MANUFACTURER", entry(os, "NAME")},
        {"BUILDNUMBER", entry(os, "VERSION_ID")},
        {"VERSION", known(readSystemLine(s.path("/proc/sys/kernel/osrelease")))},
        {"OSARCHITECTURE",
         arch == "x86_64" || arch == "aarch64" ? known("64-Bit") : known("32-Bit")},
        {"CSNAME", known(upper(hostName(s)))},
        {"TOTALVISIBLEMEMORYSIZE", memoryKb(s, "MemTotal")},
        {"FREEPHYSICALMEMORY", memoryKb(s, "MemAvailable")},
        {"LASTBOOTUPTIME", boot},
        {"SERIALNUMBER", known(readSystemLine(s.path("/etc/machine-id")))},
    }};
}

std::vector<Object> processors(const SystemAccess& s) {
    std::vector<Object> objects;
    std::set<std::string> seen;
    // The limit of cpu0 serves for every package.
    const auto maxKHz =
        known(readSystemLine(s.path("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")));
    for (const auto& c : keyedBlocks(s.path("/proc/cpuinfo"), ':')) {
        const std::string package = c.count("physical id") ? c.at("physical id") : "0";
        // Each logical processor has its own block, so only the first block of a package makes an
        // object.
        if (!seen.insert(package).second) continue;
        auto get = [&](const char* k) { return c.count(k) ? known(c.at(k)) : std::nullopt; };
        const auto mhz = get("cpu MHz");
        // Rounds to whole MHz: "2399.998" plus 0.5 is cut to 2400.
        const auto current =
            mhz ? known(std::to_string(static_cast<long>(std::stod(*mhz) + 0.5))) : std::nullopt;
        // The maximum is read in kHz, so 3600000 gives 3600 MHz. Where that file has no value, the
        // current clock stands in for it.
        objects.push_back({
            {"DEVICEID", "CPU" + package},
            {"NAME", get("model name")},
            {"MANUFACTURER", get("vendor_id")},
            {"NUMBEROFCORES", get("cpu cores")},
            {"NUMBEROFLOGICALPROCESSORS", get("siblings")},
            {"CURRENTCLOCKSPEED", current},
            {"MAXCLOCKSPEED", maxKHz ? known(std::to_string(std::stol(*maxKHz) / 1000)) : current},
        });
    }
    return objects;
}

// KEY="value" pairs of `lsblk -P`.
std::map<std::string, std::string> pairs(const std::string& line) {
    std::map<std::string, std::string> out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const auto eq = line.find("=\"", pos);
        if (eq == std::string::npos) break;
        const auto end = line.find('"', eq + 2);
        if (end == std::string::npos) break;
        out[trim(line.substr(pos, eq - pos))] = line.substr(eq + 2, end - eq - 2);
        pos = end + 1;
    }
    return out;
}

std::vector<Object> diskDrives(SystemAccess& s) {
    // The -b option makes lsblk give sizes in plain bytes, and -d leaves out partitions. The
    // column names are the keys looked up below, so the two must change together.
    const ProgramResult r = s.commands().run(
        {"lsblk", "-d", "-b", "-n", "-P", "-o", "NAME,MODEL,SERIAL,SIZE,TRAN,TYPE,RM"}, {}, 10'000);
    std::vector<Object> objects;
    // A failed or unfinished run gives no drives, so the query ends in "?" and not in an empty
    // text.
    if (!r.finished || r.exitCode != 0) return objects;
    std::size_t pos = 0;
    while (pos < r.output.size()) {
        auto end = r.output.find('\n', pos);
        // A last line without a line end is still read.
        if (end == std::string::npos) end = r.output.size();
        auto d = pairs(r.output.substr(pos, end - pos));
        pos = end + 1;
        // Looking up a column that lsblk left out gives an empty text, so such a line is skipped
        // too.
        if (d["TYPE"] != "disk") continue;
        const std::string tran = d["TRAN"];
        // Numbers only the drives that were kept, from 0 and without gaps, in the order of lsblk.
        const std::string id = "\\\\.\\PHYSICALDRIVE" + std::to_string(objects.size());
        // A transport other than USB, SATA or ATA, such as NVMe, is reported as SCSI.
        objects.push_back({
            {"DEVICEID", id},
            {"NAME", id},
            {"MODEL", known(d["MODEL"])},
            {"CAPTION", known(d["MODEL"])},
            {"SERIALNUMBER", known(d["SERIAL"])},
            {"SIZE", known(d["SIZE"])},
            {"INTERFACETYPE", tran == "usb"                     ? known("USB")
                              : tran == "sata" || tran == "ata" ? known("IDE")
                                                                : known("SCSI")},
            {"MEDIATYPE",
             d["RM"] == "1" ? known("Removable Media") : known("Fixed hard disk media")},
        });
    }
    return objects;
}

std::optional<std::string> firstIpv4(const std::string& adapter) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::string> found;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before its
        // family is read. An interface with several addresses appears once for each, and the first
        // IPv4 address ends the loop.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || adapter != a->ifa_name) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found = text;
    }
    ::freeifaddrs(list);
    return found;
}

std::vector<Object> networkAdapters(const SystemAccess& s) {
    std::vector<std::string> names;
    const std::string dir = s.path("/sys/class/net/");
    // A directory that cannot be opened leaves the list empty, and the query then gives "?".
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != ".." && n != "lo") names.push_back(n);
        }
        ::closedir(d);
    }
    // readdir promises no order, and GetWmiProperty answers from the last object, so sorting makes
    // the answer repeatable: of "eth0" and "wlan0", "wlan0" answers.
    std::sort(names.begin(), names.end());
    std::vector<Object> objects;
    for (const std::string& n : names) {
        const auto ip = firstIpv4(n);
        // Whether IP is enabled is judged only by an IPv4 address having been found, and is
        // written as the text ".T." or ".F.".
        objects.push_back({
            {"DESCRIPTION", n},
            {"CAPTION", n},
            {"SERVICENAME", n},
            {"MACADDRESS", known(upper(readSystemLine(dir + n + "/address")))},
            {"INTERFACEINDEX", known(readSystemLine(dir + n + "/ifindex"))},
            {"INDEX", known(readSystemLine(dir + n + "/ifindex"))},
            {"IPADDRESS", ip},
            {"IPENABLED", std::string(ip ? ".T." : ".F.")},
        });
    }
    return objects;
}

}  // namespace

std::string GetWmiProperty(SystemAccess& system, const std::string& className,
                           const std::string& property) {
    const std::string c = upper(trim(className));
    std::vector<Object> objects;
    // The number conversions in the builders throw on text that is no number. As a builder fills
    // all its properties at once, one such value costs the answer for the whole class.
    try {
        if (c == "WIN32_COMPUTERSYSTEM")
            objects = computerSystem(system);
        else if (c == "WIN32_BIOS")
            objects = bios(system);
        else if (c == "WIN32_OPERATINGSYSTEM")
            objects = operatingSystem(system);
        else if (c == "WIN32_PROCESSOR")
            objects = processors(system);
        else if (c == "WIN32_DISKDRIVE")
            objects = diskDrives(system);
        else if (c == "WIN32_NETWORKADAPTERCONFIGURATION")
            objects = networkAdapters(system);
    } catch (const std::exception&) {
        return "?";  // a system file of unexpected form: no management answer
    }
    const std::string p = upper(trim(property));
    // Searches from the last object back, so with several drives, processors or adapters the last
    // one answers. A property that is present without a value ends the search with an empty text;
    // earlier objects are not asked.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const auto found = it->find(p);
        if (found != it->end()) return found->second.value_or("");
    }
    // Reached for an unknown class, an unknown property or a class without objects.
    return "?";
}

}  // namespace portiva
