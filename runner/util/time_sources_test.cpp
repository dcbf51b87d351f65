/*
 * Checks two time lookups: the time of the first file that fits a pattern, and the clock of a
 * server asked through an external net program. Every test gets a new folder under /tmp, which
 * holds the files with fixed times, the script that takes the program's place and the log of the
 * arguments it was given. No Windows server is needed, and the expected values don't depend on the
 * current time.
 */
#include "runner/util/time_sources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "xbase/expr/value.h"

namespace portiva {
namespace {

namespace fs = std::filesystem;

class TimeSourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/portiva-time-XXXXXX";
        dir_ = mkdtemp(pattern);
        dir_ += "/";
    }
    void TearDown() override { fs::remove_all(dir_); }

    void touch(const std::string& name, std::int64_t unixSeconds) {
        // The temporary stream is closed at the end of this statement, so the write is over before
        // utime sets the times and can't move them again.
        std::ofstream(dir_ + name) << "x";
        const utimbuf times{static_cast<time_t>(unixSeconds), static_cast<time_t>(unixSeconds)};
        utime((dir_ + name).c_str(), &times);
    }
    // A stand-in for Samba's net program that answers as a Windows server would.
    std::string fakeNet(const std::string& systemAnswer, const std::string& zoneAnswer) {
        const std::string path = dir_ + "net";
        // With "time system -S srv-1" as arguments, "$2" is "system"; the zone question has "zone"
        // there. A second fakeNet call replaces the script, while the log keeps growing.
        std::ofstream(path) << "#!/bin/sh\n"
                               "echo \"$@\" >> '" +
                                   dir_ +
                                   "args'\n"
                                   "case \"$2\" in\n"
                                   "  system) echo '" +
                                   systemAnswer +
                                   "';;\n"
                                   "  zone) echo '" +
                                   zoneAnswer +
                                   "';;\n"
                                   "  *) exit 1;;\n"
                                   "esac\n";
        chmod(path.c_str(), 0755);
        return path;
    }

    std::string dir_;
};

TEST_F(TimeSourcesTest, FileTimeOfTheFirstMatch) {
    touch("B.TXT", 1'000'000'000);
    touch("a.txt", 1'400'000'000);
    fs::create_directory(dir_ + "A.DIR");
    EXPECT_EQ(Get_FileTime(dir_ + "*.TXT"), localDateTimeFromUnix(1'000'000'000));
    // A.DIR fits this pattern too, but the time expected is that of a.txt: folders don't count.
    EXPECT_EQ(Get_FileTime(dir_ + "a.*"), localDateTimeFromUnix(1'400'000'000));
    EXPECT_EQ(Get_FileTime(dir_ + "A.TX?"), localDateTimeFromUnix(1'400'000'000));
    EXPECT_EQ(Get_FileTime(dir_ + "*.dbf"), kEmptyDateTime);
    EXPECT_EQ(Get_FileTime(dir_ + "nowhere/*"), kEmptyDateTime);
}

TEST_F(TimeSourcesTest, ServerTimeThroughNetTime) {
    const std::string net = fakeNet("030517042014.09", "+0100");
    // The answer reads month, day, hour, minute, year, second: 03 05 17 04 2014 .09 is 5 March
    // 2014, 17:04:09.
    const auto utc = dateTimeOf(xbase::julianDayFromCivil(2014, 3, 5), 17 * 3600 + 4 * 60 + 9);
    EXPECT_EQ(Get_Server_Time("srv-1", false, net), utc);
    // "+0100" moves the result by one hour, 3,600,000 in milliseconds.
    EXPECT_EQ(Get_Server_Time("srv-1", true, net), utc + 3600'000);
    std::ifstream args(dir_ + "args");
    std::string line;
    std::getline(args, line);
    EXPECT_EQ(line, "time system -S srv-1");
    // A name that is no host name never reaches the program.
    EXPECT_EQ(Get_Server_Time("-S;rm", false, net), kEmptyDateTime);
    EXPECT_EQ(Get_Server_Time("a b", false, net), kEmptyDateTime);
    EXPECT_EQ(Get_Server_Time("srv-1", false, dir_ + "missing-net"), kEmptyDateTime);
    EXPECT_EQ(Get_Server_Time("srv-1", false, fakeNet("garbage", "+0100")), kEmptyDateTime);
    // An unreadable zone makes the whole result empty, even though the system time was good.
    EXPECT_EQ(Get_Server_Time("srv-1", true, fakeNet("030517042014.09", "?")), kEmptyDateTime);
}

}  // namespace
}  // namespace portiva
