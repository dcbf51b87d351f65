/*
 * Checks the exact text of the start and end lines for a fixed time, then the appending itself:
 * forked processes write to one log at once and the file is read back line by line, and a path in
 * a missing folder must give false without throwing.
 */
#include "runner/core/runner_log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/test_installation.h"

namespace portiva {
namespace {

TEST(RunnerLog, LineForms) {
    const DateTimeMs t = dateTimeOf(MakeDate(2014, 3, 5), 17 * 3600 + 4 * 60 + 9);
    EXPECT_EQ(startLine(t, xbase::DateFormat::German, "IMPORT", "KASSE1 # anna"),
              "05.03.2014 17:04:09: IMPORT Start (KASSE1 # anna)");
    EXPECT_EQ(endLine(t, xbase::DateFormat::German, "export"), "05.03.2014 17:04:09: export End ");
    EXPECT_EQ(networkIdentification("KASSE1", "anna", ""), "KASSE1 # anna");
    EXPECT_EQ(networkIdentification("KASSE1", "anna", "FILIALE7"), "KASSE1 # anna / FILIALE7");
}

TEST(RunnerLog, AppendsOfSeveralProcessesStayWhole) {
    samples::TestInstallation inst;
    const std::string path = inst.path("PORTIVA.LOG");
    constexpr int kProcesses = 4, kLines = 200;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Each process repeats its own letter, 'a' to 'd', so a line pieced together from two
            // writers would show a second letter or a wrong length.
            const std::string line = std::string(300, char('a' + p));
            for (int i = 0; i < kLines; ++i)
                appendLogLine(path, line);
            // Ends the child here; going on would run the rest of the test and the destructor of
            // `inst` in the child too.
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        // 300 letters plus the CR, as getline strips only the LF.
        ASSERT_EQ(line.size(), 301u);
        EXPECT_EQ(line.back(), '\r');
        EXPECT_EQ(line.find_first_not_of(line[0]), 300u);
        ++count;
    }
    EXPECT_EQ(count, kProcesses * kLines);
}

TEST(RunnerLog, UnwritableLogIsReportedNotThrown) {
    EXPECT_FALSE(appendLogLine("/nonexistent-folder/PORTIVA.LOG", "x"));
}

}  // namespace
}  // namespace portiva
