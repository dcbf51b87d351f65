/*
 * Checks the code of fixed numbers, then draws identifiers in many processes from one sequence
 * file, and last gives makeSessionId a path that is a link or a file locked by another holder. The
 * sequence files lie in the test's own folder, so the machine-wide one is not touched.
 */
#include "runner/core/session_id.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "tests/support/test_installation.h"

namespace portiva {
namespace {

using samples::TestInstallation;

TEST(SessionId, UnderscoreAndNineBase36Characters) {
    EXPECT_EQ(sessionIdOf(0), "_000000000");
    // Z is the digit 35, so 36 carries into the next place and ends in 10.
    EXPECT_EQ(sessionIdOf(35), "_00000000Z");
    EXPECT_EQ(sessionIdOf(36), "_000000010");
    TestInstallation inst;
    const std::string id = makeSessionId(inst.path("seq"));
    ASSERT_EQ(id.size(), 10u);
    EXPECT_EQ(id[0], '_');
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1), std::string::npos);
}

TEST(SessionId, UniqueAcrossProcessesStartingAtOnce) {
    TestInstallation inst;
    const std::string seq = inst.path("seq");
    constexpr int kProcesses = 8;
    constexpr int kEach = 50;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            std::ofstream out(inst.path("ids" + std::to_string(p)));
            for (int i = 0; i < kEach; ++i)
                out << makeSessionId(seq) << "\n";
            // Closed by hand, since _exit runs no destructors and buffered lines would be lost.
            out.close();
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
    // The set drops duplicates, so 8 processes with 50 identifiers each give 400 entries only if
    // all differ.
    std::set<std::string> ids;
    for (int p = 0; p < kProcesses; ++p) {
        std::ifstream in(inst.path("ids" + std::to_string(p)));
        for (std::string line; std::getline(in, line);)
            ids.insert(line);
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kProcesses * kEach));
}

TEST(SessionId, ALinkOrAHeldLockInTheSharedFileNeverStallsOrRedirectsTheStart) {
    TestInstallation inst;
    const std::string target = inst.path("fremd");
    { std::ofstream(target) << "unverändert"; }
    const std::string link = inst.path("seq-link");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // The link is not followed, so the identifier is made from the clock and the process id and
    // still has ten characters.
    EXPECT_EQ(makeSessionId(link).size(), 10u);
    std::ifstream in(target);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "unverändert");

    // Another process holds the file's lock and never lets go.
    const std::string seq = inst.path("seq");
    const int fd = ::open(seq.c_str(), O_RDWR | O_CREAT, 0600);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // The lock belongs to this open file description. The child opens the file anew in
    // makeSessionId, so its attempts conflict with the lock although it inherits `fd`.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    const pid_t pid = fork();
    // The child gives up after 1000 tries about a millisecond apart and does without the file;
    // exit status 0 reports a full identifier.
    if (pid == 0) _exit(makeSessionId(seq).size() == 10u ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    ::close(fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace portiva
