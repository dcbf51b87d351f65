// The named single-instance lock of the runner ("Global\PORTIVA").
//
// The name without its prefix (everything up to the last backslash) plus ".lock" is a file in a
// folder shared by all users of the computer: PORTIVA_LOCKDIR when set (tests, containers),
// else /run/lock when writable, else the temporary folder. The file is opened without following
// links and held with an exclusive OFD write lock over the whole file, so the lock belongs to
// the open file and dies with the process, whatever way it ends; any program can test it with
// an ordinary record lock. The file itself stays (removing it would race with a new holder).
// Movable, not copyable; the lock is released when the object goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace portiva {

class InstanceLock {
  public:
    // Takes the lock without waiting; nothing when another process holds it or the file cannot
    // be opened.
    static std::optional<InstanceLock> acquire(std::string_view mutexName);

    // The lock file's path for a mutex name.
    static std::string pathFor(std::string_view mutexName);

    InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

  private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace portiva
