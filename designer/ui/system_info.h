// What the about box tells of the running system and program: the operating system line, the
// version line and the memory line.
//
// The formatting works on plain values so that any system can be shown the same way; the
// `current...` functions read the running system (uname, the distribution's os-release name,
// the machine's physical memory) and the program's own version, which the build passes in.
// Stateless; safe from any thread.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

namespace plenvo {

struct OsVersion {
    enum class Family { Windows95, WindowsNT, Other, Unix };
    Family family = Family::Other;
    QString name;  // the family's name, e.g. "Linux"; fixed for the Windows families
    int major = 0;
    int minor = 0;
    std::uint32_t build = 0;
    QString servicePack;  // for a Unix system the distribution's name
};

// "Windows NT 5.1 (Build 2600: Service Pack 2)", "Linux 6.1 (Build 0: Debian GNU/Linux 12)",
// without ": …" when there is no service-pack text; "Windows 4.10" for other families.
QString osLine(const OsVersion& os);
// "Version 1.1.0.9" from a text of four numbers, "Version " when it is not one.
QString versionLine(const QString& version);
// Kilobytes with the locale's thousands separator and " KB".
QString memoryLine(std::uint64_t bytes, const QLocale& locale);

OsVersion currentOsVersion();
// The total physical memory in bytes, 0 when the system does not tell.
std::uint64_t physicalMemory();
// The program's version as the build names it.
QString programVersion();

}  // namespace plenvo
