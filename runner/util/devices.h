// Removable devices: which device holds a drive, its name, and ejecting it.
//
// A device is named by its kernel device path, as udev names it ("/devices/pci0000:00/…/usb2/
// 2-1/…/block/sdb/sdb1"): the path below /sys that leads from the bus through the USB device
// and the disk to the volume. `Get_DevInstanceID` gives it for the volume that holds a drive's
// folder; an empty text when the drive, its mount or its device is missing, or the file system
// has no block device (a network share).
//
// `Get_UfDevName` gives the name a user knows the device by: vendor and model from udev's
// property database (/run/udev/data: ID_VENDOR, ID_MODEL / ID_MODEL_ENC, else the disk's
// sysfs vendor and model), with " USB Device" after it for a device on the USB bus; when
// there is neither, ID_SERIAL with blanks for "_"; an empty text for an unknown device.
//
// `Eject_Device` climbs from the device to the USB device in up to four rounds, as the
// installation's ejection does through the device tree: a volume (DEVTYPE partition) goes on to
// its disk, a disk (DEVTYPE disk) to the USB device it hangs on, a USB device (DEVTYPE
// usb_device) is ejected; any other node ends with false. Ejecting unmounts every mounted
// volume of the disk (`udisksctl unmount`) and powers the disk off (`udisksctl power-off`);
// with the no-message flag `--no-user-interaction` is passed, so that nothing asks the user.
// True only when every command succeeded and the ejection came in one of the first three
// rounds. A device that vanished gives false.
#pragma once

#include <string>

#include "runner/util/drives.h"
#include "runner/util/system_access.h"

namespace portiva {

std::string Get_DevInstanceID(const SystemAccess& system, const Drives& drives,
                              const std::string& letter);

std::string Get_UfDevName(const SystemAccess& system, const std::string& identifier);

bool Eject_Device(SystemAccess& system, const std::string& identifier, bool noMessage);

}  // namespace portiva
