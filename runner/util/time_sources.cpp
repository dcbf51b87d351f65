/*
 * Fetches times from files, from a Windows server and from network time services. Get_FileTime
 * reads a file's status, and Get_Server_Time runs an outside program and parses its text strictly.
 * Get_NTP_Time picks the protocol by port and leaves the exchange to queryTimeService, which
 * connects, collects the answer and writes one line to the user interface. The helpers report
 * failure as -1, nullopt or the empty date-time, and the callers then stop without a partial
 * result.
 */
#include "runner/util/time_sources.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "runner/util/date_texts.h"
#include "runner/util/file_match.h"
#include "runner/util/number_text.h"
#include "runner/util/program_run.h"
#include "xbase/expr/value.h"

namespace portiva {
namespace {

// A file descriptor closed when it goes out of scope.
class Socket {
  public:
    // Takes ownership of the descriptor; a negative one is allowed and means that nothing is open.
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::shutdown(fd_, SHUT_RDWR);
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor a second time, perhaps after its number had been
    // given out again.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// True means only that poll reported something, which may be an error or a hang-up, so callers
// still have to check the outcome of their own call.
bool waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

// Connects to the first IPv4 address of the host, within the time-out.
int connectTcp(const std::string& host, int port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The port and the name are checked before the lookup, so bad input costs no name query.
    if (port <= 0 || port > 65535 || host.empty() ||
        ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return -1;
    }
    // Copied because freeaddrinfo releases the list; the cast holds since the hints admit IPv4
    // only.
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    ::freeaddrinfo(found);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Non-blocking, so that connect returns at once and the wait can be limited; SOCK_CLOEXEC
    // keeps the socket out of programs started later.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int error = 0;
        socklen_t len = sizeof error;
        // A socket also becomes writable when the connection failed, so SO_ERROR has to be read
        // for the real result.
        if (errno != EINPROGRESS || !waitFor(fd, POLLOUT, timeoutMs) ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

// Up to 128 bytes, until they are there or the peer closes; nothing on error or time-out.
std::optional<std::string> receiveAnswer(int fd, int timeoutMs) {
    std::string data;
    char buf[128];
    while (data.size() < sizeof buf) {
        // A time-out drops what has arrived so far, so a cut-off answer is not taken for a whole
        // one.
        if (!waitFor(fd, POLLIN, timeoutMs)) return std::nullopt;
        // Asks only for the room left: after 100 bytes at most 28 more are read, and a longer
        // answer is cut at 128.
        const ssize_t n = ::recv(fd, buf, sizeof buf - data.size(), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return std::nullopt;
        // The peer closing is the normal end of a short answer.
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    return data;
}

bool plausibleHostName(const std::string& name) {
    // A leading "-" could be taken for an option by the program that gets the name.
    if (name.empty() || name.size() > 255 || name.front() == '-') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '_';
    });
}

// "MMDDhhmmCCYY.SS" of `net time system` in universal time.
DateTimeMs parseSystemTime(std::string_view s) {
    s = s.substr(0, s.find('\n'));
    // Example: "031622132023.20" is 16 March 2023, 22:13:20, which gives 22 * 3600 + 13 * 60 + 20
    // = 80000 seconds into the day.
    if (s.size() != 15 || s[12] != '.') return kEmptyDateTime;
    // Gives -1 for anything but digits, which the range checks below turn down.
    auto num = [&](std::size_t at, std::size_t n) {
        const std::string_view p = s.substr(at, n);
        return p.find_first_not_of("0123456789") == std::string_view::npos
                   ? static_cast<int>(readNumber(p))
                   : -1;
    };
    const JulianDay d = MakeDate(num(8, 4), num(0, 2), num(2, 2));
    const int h = num(4, 2), m = num(6, 2), sec = num(13, 2);
    // Second 60 is let through for leap seconds.
    if (d == kEmptyDate || h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 60) {
        return kEmptyDateTime;
    }
    return dateTimeOf(d, h * 3600 + m * 60 + sec);
}

// "+HHMM" / "-HHMM" of `net time zone`: the server's local time minus universal time.
std::optional<int> parseZoneMinutes(std::string_view s) {
    s = s.substr(0, s.find('\n'));
    if (s.size() != 5 || (s[0] != '+' && s[0] != '-') ||
        s.find_first_not_of("0123456789", 1) != std::string_view::npos) {
        return std::nullopt;
    }
    // The sign covers hours and minutes together: "+0530" gives 330 and "-0330" gives -210.
    const int minutes = static_cast<int>(readNumber(s.substr(1, 2))) * 60 +
                        static_cast<int>(readNumber(s.substr(3)));
    return s[0] == '-' ? -minutes : minutes;
}

}  // namespace

DateTimeMs Get_FileTime(const std::string& pattern) {
    for (const std::string& path : matchingFiles(pattern, true)) {
        struct stat st {};
        // A file that vanished since the listing is passed over in favour of the next match.
        if (::stat(path.c_str(), &st) == 0) return localDateTimeFromUnix(st.st_mtime);
    }
    return kEmptyDateTime;
}

DateTimeMs Get_Server_Time(const std::string& server, bool localTime,
                           const std::string& netProgram) {
    if (!plausibleHostName(server)) return kEmptyDateTime;
    const auto net = findProgram(netProgram);
    if (!net) return kEmptyDateTime;
    // TZ=UTC0 makes the program print universal time, whatever zone the runner is in.
    const auto utc = runProgram({*net, "time", "system", "-S", server}, {"TZ=UTC0"}, kTimeOutMs);
    const DateTimeMs t = utc ? parseSystemTime(*utc) : kEmptyDateTime;
    if (t == kEmptyDateTime || !localTime) return t;
    const auto zone = runProgram({*net, "time", "zone", "-S", server}, {}, kTimeOutMs);
    const auto minutes = zone ? parseZoneMinutes(*zone) : std::nullopt;
    // Without a readable zone the result is empty, so universal time is not passed off as local.
    // "+0100" adds 60 * 60000 = 3600000 ms.
    return minutes ? t + std::int64_t(*minutes) * 60'000 : kEmptyDateTime;
}

void Get_NTP_Time(const std::string& host, int port, UserInterfacePort& ui,
                  xbase::DateFormat format) {
    const TimeProtocol protocol = port == 13   ? TimeProtocol::Daytime
                                  : port == 37 ? TimeProtocol::Time
                                               : TimeProtocol::Other;
    queryTimeService(host, port, protocol, ui, format, kTimeOutMs);
}

void queryTimeService(const std::string& host, int port, TimeProtocol protocol,
                      UserInterfacePort& ui, xbase::DateFormat format, int timeoutMs) {
    // Owns the connection from here, so each return below closes it.
    const Socket socket(connectTcp(host, port, timeoutMs));
    if (socket.fd() < 0) return;
    const auto data = receiveAnswer(socket.fd(), timeoutMs);
    if (!data) return;
    if (protocol == TimeProtocol::Daytime) {
        std::string text = *data;
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
            text.pop_back();
        if (!text.empty()) ui.writeLine(text);
    } else if (protocol == TimeProtocol::Time) {
        // Any length but four bytes is no valid count and writes nothing.
        if (data->size() != 4) return;
        std::uint32_t seconds = 0;
        // The highest byte comes first. The cast to unsigned char matters where char is signed:
        // 0x80 would otherwise widen to 0xFFFFFF80 and spoil the bytes before it.
        for (const char c : *data)
            seconds = seconds << 8 | static_cast<unsigned char>(c);
        // Widened to 64 bits before multiplying, as milliseconds overflow 32 bits. The bytes 83 AA
        // 7E 80 make 2208988800 seconds, which is 1 January 1970, 00:00:00.
        const DateTimeMs t =
            dateTimeOf(xbase::julianDayFromCivil(1900, 1, 1), 0) + std::int64_t(seconds) * 1000;
        ui.writeLine(formatDateTime(t, format) + " (GMT)");
    } else {
        // Reached only after a service has answered; a failed connection writes nothing for these
        // ports either.
        ui.writeLine("Nicht implementiert.");
    }
}

}  // namespace portiva
