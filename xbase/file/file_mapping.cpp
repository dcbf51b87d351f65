#include "xbase/file/file_mapping.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>

#include "xbase/file/mapping_guard.h"

namespace xbase {
namespace {

// The window is reserved address space, not memory: pages are only there once touched.
constexpr std::uint64_t kMinWindow = 64ull << 20;

// Writes of this size and more are pages written back (index pages, blocks of records), which
// this process does not read again through the mapping soon: they bypass the processor cache.
constexpr std::size_t kStreamed = 256;

std::uint64_t windowFor(std::uint64_t size) {
    const std::uint64_t want = std::max(kMinWindow, size * 2);
    return (want + kMinWindow - 1) / kMinWindow * kMinWindow;
}

// statfs magic numbers of the file systems whose files stay on pread/pwrite.
constexpr long kNetworkFileSystems[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x65735546,  // FUSE (sshfs and other user-space file systems)
    0x73757245,  // Coda
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x564C,      // NCP
    0x01021997,  // 9P
    0x00C36400,  // Ceph
    0x0BD00BD0,  // Lustre
    0x7461636F,  // OCFS2
    0x01161970,  // GFS2
    0x47504653,  // GPFS
};

}  // namespace

bool onLocalFileSystem(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    const long type = static_cast<long>(fs.f_type);
    return std::find(std::begin(kNetworkFileSystems), std::end(kNetworkFileSystems), type) ==
           std::end(kNetworkFileSystems);
}

std::unique_ptr<FileMapping> FileMapping::map(int fd, bool writable, std::uint64_t size) {
    if (!onLocalFileSystem(fd)) return nullptr;
    const std::uint64_t window = windowFor(size);
    if (static_cast<std::size_t>(window) != window) return nullptr;
    void* base = ::mmap(nullptr, static_cast<std::size_t>(window),
                        writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) return nullptr;
    return std::unique_ptr<FileMapping>(new FileMapping(
        fd, static_cast<unsigned char*>(base), static_cast<std::size_t>(window), size, writable));
}

FileMapping::~FileMapping() {
    ::munmap(base_, window_);
}

bool FileMapping::read(std::uint64_t off, void* buffer, std::size_t n) {
    if (!covers(off, n)) return false;
    if (guardedCopy(buffer, base_ + off, n)) return true;
    remeasure();
    return false;
}

bool FileMapping::write(std::uint64_t off, const void* data, std::size_t n) {
    if (!writable_ || !covers(off, n)) return false;
    if (n >= kStreamed ? guardedStore(base_ + off, data, n) : guardedCopy(base_ + off, data, n))
        return true;
    remeasure();
    return false;
}

void FileMapping::reached(std::uint64_t end) {
    if (end <= known_) return;
    grow(end);
    known_ = std::min<std::uint64_t>(end, window_);
}

void FileMapping::measured(std::uint64_t size) {
    grow(size);
    known_ = std::min<std::uint64_t>(size, window_);
}

// After a fault: the file is shorter than we knew. Nothing is mapped when it cannot be told.
void FileMapping::remeasure() {
    struct stat st {};
    known_ = ::fstat(fd_, &st) == 0 ? std::min<std::uint64_t>(st.st_size, window_) : 0;
}

// A file grown past the window gets a larger one (the mapping may move; nobody holds
// pointers into it). When that fails the window stays and the rest goes through the file.
void FileMapping::grow(std::uint64_t end) {
    if (end <= window_) return;
    const std::uint64_t window = windowFor(end);
    if (static_cast<std::size_t>(window) != window) return;
    void* moved = ::mremap(base_, window_, static_cast<std::size_t>(window), MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) return;
    base_ = static_cast<unsigned char*>(moved);
    window_ = static_cast<std::size_t>(window);
}

}  // namespace xbase
