/*
 * Keeps whole files as strings in one map and hands out handles that work directly on those
 * strings. Opening or creating a path gives a handle with a reference to the map's entry, so what
 * one handle writes is seen at once by other handles on the same path. No buffering or locking
 * lies between them. The map leaves its entries in place when others are added, but removing or
 * renaming an entry ends the string its handles refer to.
 */
#include "memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "xbase/base/error.h"

namespace fuzzing {
namespace {

class MemoryFile : public xbase::File {
  public:
    MemoryFile(std::string& bytes, std::string path, bool writable)
        : bytes_(bytes), path_(std::move(path)), writable_(writable) {}

    // Reading at or past the end gives 0, which also keeps the subtraction below from wrapping.
    // With 10 bytes, a read of 4 at offset 8 returns 2.
    std::size_t readAt(std::uint64_t off, void* buffer, std::size_t n) override {
        if (off >= bytes_.size()) return 0;
        const std::size_t count = std::min<std::uint64_t>(n, bytes_.size() - off);
        std::memcpy(buffer, bytes_.data() + off, count);
        return count;
    }
    void writeAt(std::uint64_t off, const void* data, std::size_t n) override {
        if (!writable_) throw xbase::Error(xbase::err::kReadOnly, "schreibgeschützt: " + path_);
        // A fuzz input never justifies more than a few megabytes of file.
        if (off + n > kLimit) throw xbase::Error(xbase::err::kWriteError, "zu groß: " + path_);
        // Only ever grows; a gap before the offset is filled with zero bytes.
        if (bytes_.size() < off + n) bytes_.resize(off + n);
        std::memcpy(bytes_.data() + off, data, n);
    }
    std::uint64_t size() override { return bytes_.size(); }
    void truncate(std::uint64_t length) override {
        if (length > kLimit) throw xbase::Error(xbase::err::kWriteError, "zu groß: " + path_);
        bytes_.resize(length);
    }
    void sync() override {}
    bool tryLock(std::int64_t, std::int64_t, xbase::LockKind) override { return true; }
    void unlock(std::int64_t, std::int64_t) override {}
    bool writable() const override { return writable_; }
    const std::string& path() const override { return path_; }

  private:
    static constexpr std::uint64_t kLimit = 64u << 20;
    std::string& bytes_;
    std::string path_;
    bool writable_;
};

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

std::unique_ptr<xbase::File> MemoryFileSystem::open(const std::string& path, xbase::OpenMode mode) {
    auto it = files_.find(path);
    if (it == files_.end())
        throw xbase::Error(xbase::err::kFileNotFound, "Datei nicht gefunden: " + path);
    return std::make_unique<MemoryFile>(it->second, path, mode == xbase::OpenMode::ReadWrite);
}

std::unique_ptr<xbase::File> MemoryFileSystem::create(const std::string& path) {
    // Creates a missing entry or empties an existing one in place, so handles already open see the
    // emptied file.
    files_[path].clear();
    return std::make_unique<MemoryFile>(files_[path], path, true);
}

void MemoryFileSystem::rename(const std::string& from, const std::string& to) {
    auto it = files_.find(from);
    if (it == files_.end())
        throw xbase::Error(xbase::err::kFileNotFound, "Datei nicht gefunden: " + from);
    // The bytes leave the map before the old entry is erased, so renaming a path to itself keeps
    // the content.
    std::string bytes = std::move(it->second);
    files_.erase(it);
    files_[to] = std::move(bytes);
}

std::optional<std::string> MemoryFileSystem::findNoCase(const std::string& path) {
    // An exact match wins over names that differ only in case; among those, the first in map order
    // is taken.
    if (exists(path)) return path;
    const std::string wanted = lower(path);
    for (const auto& [name, bytes] : files_)
        if (lower(name) == wanted) return name;
    return std::nullopt;
}

}  // namespace fuzzing
