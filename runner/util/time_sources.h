// Times from outside the process: a file's last change, a Windows server's time of day, and the
// answer of a Daytime (RFC 867) or Time (RFC 868) service.
//
// `Get_Server_Time` asks through Samba's `net time` program when it is installed; the server
// name goes to it as a separate argument and must look like a host name. `Get_NTP_Time` speaks
// TCP to the service itself and writes the answer as a line through the UI port. Both wait for
// at most `kTimeOutMs` on the network, so an unattended runner is never held up for good.
// Every failure gives the empty date-time or writes nothing. No state; one call per thread.
#pragma once

#include <string>
#include <string_view>

#include "runner/util/calendar.h"
#include "runner/util/user_interface_port.h"
#include "xbase/expr/eval_context.h"

namespace portiva {

inline constexpr int kTimeOutMs = 10'000;

// The local date-time of the last change of the first file that matches the name (wildcards
// "*" and "?" in the last part, letters in either case); the empty date-time without a match.
DateTimeMs Get_FileTime(const std::string& pattern);

// The server's time in universal time, or with `localTime` in the server's own zone.
DateTimeMs Get_Server_Time(const std::string& server, bool localTime,
                           const std::string& netProgram = "net");

// Port 13: the text received without its line end. Port 37: the 4-byte count of seconds since
// 1900 as a date-time in `format`, followed by " (GMT)". Any other port: "Nicht implementiert.".
void Get_NTP_Time(const std::string& host, int port, UserInterfacePort& ui,
                  xbase::DateFormat format);

// The same exchange with the protocol named instead of taken from the port (a service on a
// port of its own, as tests run one) and a time-out of the caller's choice.
enum class TimeProtocol { Daytime, Time, Other };
void queryTimeService(const std::string& host, int port, TimeProtocol protocol,
                      UserInterfacePort& ui, xbase::DateFormat format, int timeoutMs = kTimeOutMs);

}  // namespace portiva
