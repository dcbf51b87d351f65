// The device-mode block of a template applied to a Qt printer, and filled from one.
//
// Windows templates store the printer's settings as a DEVMODEA block (designer/model/
// device_mode.h). Here the members a CUPS printer can honour are mapped onto `QPrinter`: paper
// size (the DMPAPER codes of common sizes, or the size in tenths of a millimetre), orientation,
// copies, resolution, duplex and colour mode. The rest of the block is kept as it was.
#pragma once

#include "designer/model/device_mode.h"

class QPrinter;

namespace plenvo {

// The printer's settings as a device mode, starting from `base` (a stored block or empty).
DeviceMode deviceModeOf(const QPrinter& printer, const DeviceMode& base = {});

// Sets what the block says, member by member as its field bits mark them valid.
void applyDeviceMode(const DeviceMode& mode, QPrinter& printer);

}  // namespace plenvo
