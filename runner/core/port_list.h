// `GetAvailPorts`: the temporary port table "PortList" for the port choosers of scanners and
// scales.
//
// The table is a real DBF table of the runner's session: `cport` C(7) ("COM3"), `cdevice`
// C(20) (the device, "ttyUSB0"), `nport` I (the number) and `lcurrent` L (false), with the
// structural index tag `nport`. It lives in the runner's temporary folder as
// "portlist_<session>.dbf" (one per runner process) and stays open under the alias PortList;
// each call empties it by writing it anew. The caller's current work area stays selected.
#pragma once

namespace portiva {

class RunnerContext;

// Fills the port list (the row "None", " -", 0 first when `addNone`) with the serial ports up
// to `highest` (serial_ports.h) and returns the number of real ports in it; −1 when the
// table cannot be written.
int GetAvailPorts(RunnerContext& context, bool addNone = true, int highest = 255);

}  // namespace portiva
