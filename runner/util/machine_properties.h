// `GetWmiProperty`: the machine properties the installation asks the system management for,
// read from their homes on Linux.
//
//   Win32_ComputerSystem   DMI (/sys/class/dmi/id), the host name, /proc/meminfo, /proc/cpuinfo
//   Win32_BIOS             DMI
//   Win32_OperatingSystem  /etc/os-release, the kernel, /proc/meminfo, /proc/stat, machine-id
//   Win32_Processor        /proc/cpuinfo (one object per processor package)
//   Win32_DiskDrive        `lsblk` (one object per disk)
//   Win32_NetworkAdapterConfiguration  /sys/class/net (one object per adapter but lo)
// Class and property names compare without regard to case. The answer is the property's value
// of the last object that has it; a property that the class has but the system does not tell
// (a serial number only root may read, an adapter without address) gives an empty text; "?"
// for an unknown class or property. Dates are in the management's form
// "yyyymmddHHMMSS.000000+000"; flags ".T." / ".F.". Files are read under the system root.
#pragma once

#include <string>

#include "runner/util/system_access.h"

namespace portiva {

std::string GetWmiProperty(SystemAccess& system, const std::string& className,
                           const std::string& property);

}  // namespace portiva
