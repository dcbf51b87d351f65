#include "runner/core/session_id.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>

namespace portiva {
namespace {

constexpr std::uint64_t kCodeRange = 101'559'956'668'416ULL;  // 36^9

std::uint64_t msSince2000() {
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<std::uint64_t>(now) - 946'684'800'000ULL;
}

std::string defaultSequenceFile() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/portiva-session.seq";
}

// Opens the shared sequence file without following a link. Another user's file is used as it is
// (a sticky temp folder lets everyone write it); only a file this process creates gets its mode.
int openSequenceFile(const std::string& path) {
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(path.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) ::fchmod(fd, 0666);  // best effort, so that every user's runner can advance it
        if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), kFlags);
    }
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The whole-file lock, tried for about a second: nobody holding it can stall a runner's start.
bool lockBriefly(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
        if (errno != EAGAIN && errno != EACCES) return false;
        ::usleep(1000);
    }
    return false;
}

// Takes the next value under an OFD lock of the whole file.
std::optional<std::uint64_t> nextFromFile(const std::string& path, std::uint64_t now) {
    const int fd = openSequenceFile(path);
    if (fd < 0) return std::nullopt;
    std::optional<std::uint64_t> result;
    if (lockBriefly(fd)) {
        std::uint64_t last = 0;
        const bool haveLast = ::pread(fd, &last, sizeof last, 0) == sizeof last;
        const std::uint64_t next = haveLast && last >= now ? last + 1 : now;
        if (::pwrite(fd, &next, sizeof next, 0) == sizeof next) result = next;
        struct flock unlock {};
        unlock.l_type = F_UNLCK;
        unlock.l_whence = SEEK_SET;
        ::fcntl(fd, F_OFD_SETLK, &unlock);
    }
    ::close(fd);
    return result;
}

}  // namespace

std::string sessionIdOf(std::uint64_t ms) {
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string code(10, '0');
    code[0] = '_';
    ms %= kCodeRange;
    for (int i = 9; i >= 1; --i) {
        code[static_cast<std::size_t>(i)] = kDigits[ms % 36];
        ms /= 36;
    }
    return code;
}

std::string makeSessionId(const std::string& sequenceFile) {
    const std::uint64_t now = msSince2000();
    const auto next =
        nextFromFile(sequenceFile.empty() ? defaultSequenceFile() : sequenceFile, now);
    return sessionIdOf(next ? *next : now * 1000 + static_cast<std::uint64_t>(::getpid()) % 1000);
}

}  // namespace portiva
