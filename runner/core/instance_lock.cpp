#include "runner/core/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace portiva {

namespace {

std::string lockFolder() {
    if (const char* dir = std::getenv("PORTIVA_LOCKDIR"); dir && *dir) return dir;
    if (::access("/run/lock", W_OK) == 0) return "/run/lock";
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return tmp;
    return "/tmp";
}

}  // namespace

std::string InstanceLock::pathFor(std::string_view mutexName) {
    const std::size_t cut = mutexName.rfind('\\');
    const std::string_view base =
        cut == std::string_view::npos ? mutexName : mutexName.substr(cut + 1);
    std::string folder = lockFolder();
    if (folder.back() != '/') folder += '/';
    return folder + std::string(base) + ".lock";
}

std::optional<InstanceLock> InstanceLock::acquire(std::string_view mutexName) {
    const std::string path = pathFor(mutexName);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    // Every user of the computer must be able to open it; failing to widen the mode only
    // matters to other users, who then cannot start, so it is not an error here.
    (void)::fchmod(fd, 0666);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return InstanceLock(fd);
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace portiva
