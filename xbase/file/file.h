// File access and byte-range locks, behind an interface.
//
// The table, memo and index layers reach their files only through `File` and `FileSystem`, so
// that tests can inject failures and play other processes. `PosixFileSystem` is the real one:
// positional reads and writes (through a shared mapping of the file on a local file system,
// file_mapping.h), and open-file-description locks (F_OFD_SETLK), which belong to
// one opened handle: closing a second handle of the same file in this process never drops a
// lock of the first, and two handles of one process exclude each other like two processes.
// Waiting for a lock happens in the kernel (F_OFD_SETLKW with a time-out, lock_wait.h).
// A `File` is used by one thread at a time; locks are released when the `File` is destroyed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace xbase {

enum class LockKind { Shared, Exclusive };
enum class OpenMode { ReadOnly, ReadWrite };

class File {
  public:
    virtual ~File() = default;
    // Reads up to n bytes at off; returns how many were there (short at end of file).
    virtual std::size_t readAt(std::uint64_t off, void* buffer, std::size_t n) = 0;
    // The same, from the file itself even when it is mapped: for bytes read without a lock
    // (a change counter), where another program may be shortening the file at that moment.
    virtual std::size_t readUnmapped(std::uint64_t off, void* buffer, std::size_t n) {
        return readAt(off, buffer, n);
    }
    // Writes all n bytes at off or throws.
    virtual void writeAt(std::uint64_t off, const void* data, std::size_t n) = 0;
    virtual std::uint64_t size() = 0;
    virtual void truncate(std::uint64_t length) = 0;
    virtual void sync() = 0;
    // One attempt; false when another holder's lock conflicts.
    virtual bool tryLock(std::int64_t start, std::int64_t length, LockKind kind) = 0;
    // Waits up to timeout for the lock (negative: without end); false when it ran out. This
    // one polls tryLock at growing intervals; a real file waits in the kernel, so that it
    // gets the lock the moment the holder releases it.
    virtual bool waitLock(std::int64_t start, std::int64_t length, LockKind kind,
                          std::chrono::milliseconds timeout);
    virtual void unlock(std::int64_t start, std::int64_t length) = 0;
    virtual bool writable() const = 0;
    virtual const std::string& path() const = 0;
    // Whether reads and writes go through a memory mapping of the file.
    virtual bool mapped() const { return false; }
    // A hint: bytes at off are about to be read or written. A mapped file asks the processor
    // for them ahead; otherwise nothing happens.
    virtual void prefetch(std::uint64_t /*off*/, std::size_t /*n*/) const {}
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Opens an existing file (the exact path); throws error 1 when it is missing.
    virtual std::unique_ptr<File> open(const std::string& path, OpenMode mode) = 0;
    // Creates a new file or empties an existing one.
    virtual std::unique_ptr<File> create(const std::string& path) = 0;
    virtual bool exists(const std::string& path) = 0;
    virtual void remove(const std::string& path) = 0;
    virtual void rename(const std::string& from, const std::string& to) = 0;
    // The path of the file in path's folder whose name equals path's name without regard to
    // case; the exact name wins when several match. Nothing when none matches.
    virtual std::optional<std::string> findNoCase(const std::string& path) = 0;
};

// What the files of one file system object asked of the kernel, and of their mappings; for
// benchmarks and for tests of what an operation costs.
struct FileCounters {
    std::uint64_t reads = 0;         // pread
    std::uint64_t writes = 0;        // pwrite
    std::uint64_t sizes = 0;         // fstat
    std::uint64_t locks = 0;         // fcntl: locks, unlocks, blocking waits
    std::uint64_t others = 0;        // ftruncate, fdatasync
    std::uint64_t mappedReads = 0;   // copies out of a mapping
    std::uint64_t mappedWrites = 0;  // copies into a mapping
    std::uint64_t systemCalls() const { return reads + writes + sizes + locks + others; }
};

// Whether files are mapped: Auto maps files on local file systems, Off keeps every file on
// pread/pwrite. FromEnvironment is Off when XBASE_NO_MAPPING is set to anything but "0" or
// empty, else Auto (read once, when the file system object is made).
enum class Mapping { Auto, Off };
Mapping mappingFromEnvironment();

class PosixFileSystem : public FileSystem {
  public:
    PosixFileSystem() : PosixFileSystem(mappingFromEnvironment()) {}
    explicit PosixFileSystem(Mapping mapping)
        : mapping_(mapping), counters_(std::make_shared<FileCounters>()) {}
    std::unique_ptr<File> open(const std::string& path, OpenMode mode) override;
    std::unique_ptr<File> create(const std::string& path) override;
    bool exists(const std::string& path) override;
    void remove(const std::string& path) override;
    void rename(const std::string& from, const std::string& to) override;
    std::optional<std::string> findNoCase(const std::string& path) override;
    Mapping mapping() const { return mapping_; }
    // Counted over every file this object opened or created (they may outlive it).
    const FileCounters& counters() const { return *counters_; }
    void resetCounters() { *counters_ = {}; }

  private:
    Mapping mapping_;
    std::shared_ptr<FileCounters> counters_;
};

// Reads exactly n bytes at off; false when the file ends before.
bool readFully(File& file, std::uint64_t off, void* buffer, std::size_t n);

}  // namespace xbase
