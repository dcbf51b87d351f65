// Get_NTP_Time against Daytime and Time servers on loopback.
#include <gtest/gtest.h>

#include "loopback_server.h"
#include "runner/util/recording_user_interface.h"
#include "runner/util/time_sources.h"

namespace portiva {
namespace {

using testing::LoopbackServer;
using xbase::DateFormat;

// Puts a server with a fixed answer on loopback, lets the time query talk to it and compares the
// lines that reached the user interface; an empty list means that nothing was shown. `ask()`
// covers one such exchange. A LoopbackServer answers a single connection, so each query that
// expects an answer needs a server of its own.
std::vector<std::string> ask(const std::string& answer, TimeProtocol protocol,
                             DateFormat format = DateFormat::German) {
    LoopbackServer server(answer);
    EXPECT_TRUE(server.listening());
    RecordingUserInterface ui;
    queryTimeService("127.0.0.1", server.port(), protocol, ui, format);
    return ui.texts("line");
}

// 5 March 2014 17:04:09 universal time, in seconds since 1900.
const std::string kTime2014 = [] {
    // Sent as four bytes, highest first: 3603027849 is 0xD6C1D789, so the answer is D6 C1 D7 89.
    // Less the 2208988800 seconds from 1900 to 1970 it is the Unix time 1394039049.
    const std::uint32_t s = 3603027849u;
    return std::string{static_cast<char>(s >> 24), static_cast<char>(s >> 16),
                       static_cast<char>(s >> 8), static_cast<char>(s)};
}();

TEST(TimeService, DaytimeLineWithoutItsLineEnd) {
    EXPECT_EQ(ask("Wednesday, March 5, 2014 17:04:09-UTC\r\n", TimeProtocol::Daytime),
              std::vector<std::string>{"Wednesday, March 5, 2014 17:04:09-UTC"});
}

TEST(TimeService, TimeProtocolSecondsSince1900) {
    EXPECT_EQ(ask(kTime2014, TimeProtocol::Time),
              std::vector<std::string>{"05.03.2014 17:04:09 (GMT)"});
    EXPECT_EQ(ask(kTime2014, TimeProtocol::Time, DateFormat::American),
              std::vector<std::string>{"03/05/2014 17:04:09 (GMT)"});
}

TEST(TimeService, NothingWrittenWithoutAProperAnswer) {
    EXPECT_TRUE(ask("", TimeProtocol::Daytime).empty());
    EXPECT_TRUE(ask("", TimeProtocol::Time).empty());
    EXPECT_TRUE(ask("abc", TimeProtocol::Time).empty());  // not exactly 4 bytes
    RecordingUserInterface ui;
    // Names under .invalid are reserved and do not resolve, so this fails before any connection.
    Get_NTP_Time("no-such-host.invalid", 13, ui, DateFormat::German);
    int closedPort = 0;
    {
        LoopbackServer gone("");
        // Kept outside the block, because the server closes its socket at the end of it and the
        // next query must meet a port where nobody listens.
        closedPort = gone.port();
        // connect once so that the server thread ends, then the port is closed
        queryTimeService("127.0.0.1", closedPort, TimeProtocol::Daytime, ui, DateFormat::German);
    }
    queryTimeService("127.0.0.1", closedPort, TimeProtocol::Daytime, ui, DateFormat::German);
    EXPECT_TRUE(ui.texts("line").empty());
}

// A service that accepts and then stays silent must not hold up an unattended runner.
TEST(TimeService, ASilentServerTimesOut) {
    // The held connection ends only when the client goes, so the query has to give up by its own
    // limit, passed as 200 below. The partial line it received must not be shown.
    LoopbackServer silent("Mon Dec 21", 0, true);  // a partial line, then nothing
    RecordingUserInterface ui;
    queryTimeService("127.0.0.1", silent.port(), TimeProtocol::Daytime, ui, DateFormat::German,
                     200);
    EXPECT_TRUE(ui.texts("line").empty());
}

TEST(TimeService, OtherPortsAreNotImplemented) {
    // The answer of the server does not matter here; the user gets the fixed notice instead.
    EXPECT_EQ(ask("whatever", TimeProtocol::Other),
              std::vector<std::string>{"Nicht implementiert."});
}

TEST(TimeService, TheWellKnownPortsChooseTheProtocol) {
    // Get_NTP_Time is given no protocol and derives it from the port, 13 for Daytime and 37 for
    // Time, so this test needs the real port numbers.
    LoopbackServer daytime("Mon Dec 21 09:00:00 2026\n", 13);
    LoopbackServer time(kTime2014, 37);
    if (!daytime.listening() || !time.listening()) {
        GTEST_SKIP() << "ports 13 and 37 need privileges here";
    }
    RecordingUserInterface ui;
    Get_NTP_Time("localhost", 13, ui, DateFormat::German);
    Get_NTP_Time("localhost", 37, ui, DateFormat::German);
    EXPECT_EQ(ui.texts("line"),
              (std::vector<std::string>{"Mon Dec 21 09:00:00 2026", "05.03.2014 17:04:09 (GMT)"}));
}

}  // namespace
}  // namespace portiva
