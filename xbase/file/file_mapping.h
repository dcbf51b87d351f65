// A shared memory mapping of an open file, for reads and writes without system calls.
//
// Only files on a local file system are mapped (statfs): on NFS, CIFS/SMB and the other
// network and user-space file systems a mapping does not see the other clients' writes the way
// a positional read does, so those files keep pread/pwrite. The mapping is a window larger than
// the file (grown when the file outgrows it); the bytes that may be touched are those below
// the known size: what the file held when last measured, or reached by our own writes and
// reads since. Anything beyond, and every write that would lengthen the file, goes through the
// file itself, and the caller tells the mapping what it learnt (`reached`, `measured`).
// The known size is not measured per call: another process may lengthen the file (we read its
// new bytes from the file, then map them) or shorten it. A shortened file faults on the
// mapped pages past its new end; every copy runs under the SIGBUS guard (mapping_guard.h), and
// a faulted copy measures the file again and reports false, so the caller goes to the file.
// Both ways therefore see the same bytes, and a shortened file gives the engine's own error
// (a short read), never a crash; with one exception the kernel leaves us: the rest of the page
// that holds the new end is still mapped, reads there give zeros and writes there are lost.
// The layers above do not rely on a short read there: an append looks for its own end mark
// (table.cpp), a reader of the index finds the change counter moved. Writes through the mapping are
// in the page cache at once, as a pwrite's are: a process killed after a copy loses nothing a
// pwrite would have kept. The kernel stamps the file's modification time when a write first dirties
// a page, not at every write: "changed since" stays true, the exact time of the last write may be
// seconds older.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace xbase {

class FileMapping {
  public:
    // A mapping of fd (size: the file's size now), or nullptr when the file lies on a network
    // file system or cannot be mapped.
    static std::unique_ptr<FileMapping> map(int fd, bool writable, std::uint64_t size);
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // Copies n bytes at off out of or into the mapping; false when they are not all below
    // the known size, or the file turned out shorter (nothing reliable was copied then).
    bool read(std::uint64_t off, void* buffer, std::size_t n);
    bool write(std::uint64_t off, const void* data, std::size_t n);
    // Asks the processor for the mapped bytes at off ahead of a copy (below the known size;
    // a prefetch never faults, so a file shortened meanwhile does no harm).
    void prefetch(std::uint64_t off, std::size_t n) const {
        if (!covers(off, n)) return;
        for (std::size_t i = 0; i < n; i += 64)
            __builtin_prefetch(base_ + off + i, 1);
    }
    // The file holds at least end bytes (a write or read through the file reached there).
    void reached(std::uint64_t end);
    // The file holds exactly size bytes (fstat, ftruncate, a short read).
    void measured(std::uint64_t size);

  private:
    FileMapping(int fd, unsigned char* base, std::size_t window, std::uint64_t known, bool writable)
        : fd_(fd), base_(base), window_(window), known_(known), writable_(writable) {}
    bool covers(std::uint64_t off, std::size_t n) const {
        return off <= known_ && n <= known_ - off;
    }
    void remeasure();
    void grow(std::uint64_t end);

    int fd_;
    unsigned char* base_;
    std::size_t window_;
    std::uint64_t known_;
    bool writable_;
};

// Whether the file lies on a file system where it may be mapped (not NFS, CIFS/SMB, FUSE and
// the like).
bool onLocalFileSystem(int fd);

}  // namespace xbase
