/*
 * Puts the engine's files on POSIX descriptors, with a memory mapping beside the descriptor where
 * one is in use. Reads and writes try the mapping first and fall back to pread and pwrite; what
 * the fallback, fstat and ftruncate reveal about the file's length is passed on to the mapping.
 * Byte-range locks are open-file-description locks, so two handles on one file exclude each other
 * even within a process. The file system object opens, creates and looks up files and shares its
 * counters with the handles it makes.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "xbase/base/error.h"
#include "xbase/file/file.h"
#include "xbase/file/file_mapping.h"
#include "xbase/file/lock_wait.h"
#include "xbase/file/path_util.h"

namespace xbase {
namespace {

// Reads errno while building the message, so it must be called right after the failed system call,
// before another call can change errno.
[[noreturn]] void fail(int number, const std::string& what, const std::string& path) {
    throw Error(number, what + " " + path + ": " + std::strerror(errno));
}

class PosixFile : public File {
  public:
    PosixFile(int fd, std::string path, bool writable, std::shared_ptr<FileCounters> counters)
        : fd_(fd), path_(std::move(path)), writable_(writable), counters_(std::move(counters)) {}
    // Members are destroyed after this body, so map_ outlives the descriptor and its cleanup
    // cannot count on fd_ being open.
    ~PosixFile() override { ::close(fd_); }

    // Returns fewer than n bytes only when the file ends first; a read error throws. When the
    // mapping declines, the whole request is read again from off.
    std::size_t readAt(std::uint64_t off, void* buffer, std::size_t n) override {
        if (map_ && map_->read(off, buffer, n)) {
            ++counters_->mappedReads;
            return n;
        }
        const std::size_t done = readUnmapped(off, buffer, n);
        if (map_ && done == n) map_->reached(off + n);
        // A short read that got some bytes has found the end: 100 bytes of 4096 asked for at 8192
        // put it at 8292. A read of 0 bytes shows only that the file ends at or before off, so
        // nothing is reported.
        if (map_ && done > 0 && done < n) map_->measured(off + done);
        return done;
    }

    std::size_t readUnmapped(std::uint64_t off, void* buffer, std::size_t n) override {
        std::size_t done = 0;
        while (done < n) {
            // Counts system calls, not requests: a read done in two parts or repeated after a
            // signal counts more than once.
            ++counters_->reads;
            ssize_t r = ::pread(fd_, static_cast<char*>(buffer) + done, n - done,
                                static_cast<off_t>(off + done));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) fail(err::kAccessDenied, "Lesefehler in", path_);
            if (r == 0) break;
            done += static_cast<std::size_t>(r);
        }
        return done;
    }

    void writeAt(std::uint64_t off, const void* data, std::size_t n) override {
        if (!writable_) throw Error(err::kReadOnly, "Datei ist schreibgeschützt: " + path_);
        if (map_ && map_->write(off, data, n)) {
            ++counters_->mappedWrites;
            return;
        }
        std::size_t done = 0;
        while (done < n) {
            ++counters_->writes;
            ssize_t r = ::pwrite(fd_, static_cast<const char*>(data) + done, n - done,
                                 static_cast<off_t>(off + done));
            if (r < 0 && errno == EINTR) continue;
            // A result of 0 is treated as a failure too, since the loop would otherwise never
            // advance.
            if (r <= 0) fail(err::kWriteError, "Schreibfehler in", path_);
            done += static_cast<std::size_t>(r);
        }
        // The write proves only that the file reaches off + n; it may well be longer, so this is
        // not reported as a measured length.
        if (map_) map_->reached(off + n);
    }

    std::uint64_t size() override {
        struct stat st {};
        ++counters_->sizes;
        if (::fstat(fd_, &st) != 0) fail(err::kAccessDenied, "Dateigröße unbekannt:", path_);
        // Other processes can change the length at any time, so each call asks the kernel and
        // brings the mapping up to date with the answer.
        if (map_) map_->measured(static_cast<std::uint64_t>(st.st_size));
        return static_cast<std::uint64_t>(st.st_size);
    }

    void truncate(std::uint64_t length) override {
        if (!writable_) throw Error(err::kReadOnly, "Datei ist schreibgeschützt: " + path_);
        ++counters_->others;
        if (::ftruncate(fd_, static_cast<off_t>(length)) != 0)
            fail(err::kWriteError, "Kürzen fehlgeschlagen:", path_);
        if (map_) map_->measured(length);
    }

    void sync() override {
        ++counters_->others;
        if (writable_ && ::fdatasync(fd_) != 0)
            fail(err::kWriteError, "Sync fehlgeschlagen:", path_);
    }

    // Makes one attempt without waiting; false means that another handle holds a conflicting lock.
    // Locking a range this handle already holds converts the lock to the new kind. An exclusive
    // lock needs a handle open for writing: on a read-only one the kernel refuses with an error,
    // which throws instead of returning false.
    bool tryLock(std::int64_t start, std::int64_t length, LockKind kind) override {
        return lockCall(start, length, kind == LockKind::Shared ? F_RDLCK : F_WRLCK);
    }

    bool waitLock(std::int64_t start, std::int64_t length, LockKind kind,
                  std::chrono::milliseconds timeout) override {
        const auto begin = std::chrono::steady_clock::now();
        struct flock fl = range(start, length, kind == LockKind::Shared ? F_RDLCK : F_WRLCK);
        ++counters_->locks;
        switch (waitForLock(fd_, fl, timeout)) {
            case LockWait::Locked:
                return true;
            case LockWait::TimedOut:
                // The lock may have come free just as the time ran out, so one last attempt
                // decides.
                return tryLock(start, length, kind);
            case LockWait::Unavailable:
                break;
        }
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - begin);
        // Time spent before the blocking wait was refused is taken off: with a timeout of 2000 ms
        // and 300 spent, polling gets 1700. The floor of 0 matters because a negative value means
        // waiting without end, which a finite timeout must never turn into. An endless timeout is
        // passed on as it is.
        return File::waitLock(start, length, kind,
                              timeout.count() < 0
                                  ? timeout
                                  : std::max(timeout - spent, std::chrono::milliseconds(0)));
    }

    void unlock(std::int64_t start, std::int64_t length) override {
        lockCall(start, length, F_UNLCK);
    }

    bool writable() const override { return writable_; }
    const std::string& path() const override { return path_; }
    bool mapped() const override { return map_ != nullptr; }
    void prefetch(std::uint64_t off, std::size_t n) const override {
        if (map_) map_->prefetch(off, n);
    }
    // Maps the file (on a local file system); made once it is known to be a regular file.
    void map(std::uint64_t size) { map_ = FileMapping::map(fd_, writable_, size); }

  private:
    static struct flock range(std::int64_t start, std::int64_t length, short type) {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(start);
        // To the kernel a length of 0 means everything from start on, however far the file grows,
        // so callers must pass the true number of bytes.
        fl.l_len = static_cast<off_t>(length);
        // Open-file-description locks require l_pid to be 0; the kernel rejects the call
        // otherwise.
        fl.l_pid = 0;
        return fl;
    }

    bool lockCall(std::int64_t start, std::int64_t length, short type) {
        struct flock fl = range(start, length, type);
        ++counters_->locks;
        while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
            if (errno == EINTR) continue;
            // POSIX allows either code for a lock held elsewhere. Other errors are not a matter of
            // waiting and throw.
            if (errno == EAGAIN || errno == EACCES) return false;
            fail(err::kAccessDenied, "Sperre nicht möglich:", path_);
        }
        return true;
    }

    int fd_;
    std::string path_;
    bool writable_;
    std::shared_ptr<FileCounters> counters_;
    // Null until map() sets it. Each use tests it first, so the file works through the descriptor
    // alone as well.
    std::unique_ptr<FileMapping> map_;
};

// Opens with O_NOATIME where we may: reads then do not write the inode's access time. Only the
// file's owner (or a privileged process) may ask for it; for everyone else the kernel answers
// EPERM, and the file is opened as usual (nothing is lost but that saving).
int openNoAtime(const std::string& path, int flags, mode_t mode = 0) {
    const int fd = ::open(path.c_str(), flags | O_NOATIME, mode);
    // Other errors go back with errno untouched, for the caller to tell a missing file from a
    // refused one.
    if (fd >= 0 || errno != EPERM) return fd;
    return ::open(path.c_str(), flags, mode);
}

}  // namespace

Mapping mappingFromEnvironment() {
    const char* off = std::getenv("XBASE_NO_MAPPING");
    // Unset, empty and "0" leave mapping on; another value, even "no", turns it off.
    return off && *off && std::strcmp(off, "0") != 0 ? Mapping::Off : Mapping::Auto;
}

std::unique_ptr<File> PosixFileSystem::open(const std::string& path, OpenMode mode) {
    const bool rw = mode == OpenMode::ReadWrite;
    // O_CLOEXEC keeps the descriptor out of programs this process starts. An inherited copy would
    // share the open file description and so keep its locks alive after this handle is closed.
    int fd = openNoAtime(path, (rw ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) throw Error(err::kFileNotFound, "Datei existiert nicht: " + path);
        fail(err::kAccessDenied, "Zugriff verweigert:", path);
    }
    struct stat st {};
    // A directory can be opened for reading, so the kind is checked here. No PosixFile owns fd
    // yet, hence the close by hand.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error(err::kAccessDenied, "Keine Datei: " + path);
    }
    auto file = std::make_unique<PosixFile>(fd, path, rw, counters_);
    if (mapping_ == Mapping::Auto) file->map(static_cast<std::uint64_t>(st.st_size));
    return file;
}

// An existing file of that name is emptied, not refused, so a caller that must not overwrite has
// to check beforehand. The umask narrows the 0666 permissions.
std::unique_ptr<File> PosixFileSystem::create(const std::string& path) {
    int fd = openNoAtime(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) fail(err::kAccessDenied, "Datei kann nicht angelegt werden:", path);
    auto file = std::make_unique<PosixFile>(fd, path, true, counters_);
    if (mapping_ == Mapping::Auto) file->map(0);
    return file;
}

// True for a directory as well; a symbolic link counts only if its target exists.
bool PosixFileSystem::exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void PosixFileSystem::remove(const std::string& path) {
    // A file that is already gone counts as removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        fail(err::kAccessDenied, "Löschen fehlgeschlagen:", path);
}

void PosixFileSystem::rename(const std::string& from, const std::string& to) {
    // Replaces an existing file at the target in one step; both paths must lie on the same file
    // system.
    if (::rename(from.c_str(), to.c_str()) != 0)
        fail(err::kAccessDenied, "Umbenennen fehlgeschlagen:", from);
}

// Only the last part of the path is matched without regard to case; the folder must be spelled
// exactly. An exact match wins. Otherwise the first match in directory order is taken, and that
// order is not defined when several names differ only in case.
std::optional<std::string> PosixFileSystem::findNoCase(const std::string& path) {
    if (exists(path)) return path;
    const std::string folder = pathFolder(path);
    const std::string name = pathName(path);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* entry = ::readdir(dir)) {
        if (equalsNoCase(entry->d_name, name)) {
            found = folder + entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// On false the buffer may already hold the part that was read.
bool readFully(File& file, std::uint64_t off, void* buffer, std::size_t n) {
    return file.readAt(off, buffer, n) == n;
}

}  // namespace xbase
