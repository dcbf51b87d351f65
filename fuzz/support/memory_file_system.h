// A file system in memory for the fuzz targets: each file is a byte string, locks always succeed.
//
// The table, memo and index readers reach their files only through `xbase::FileSystem`, so a
// target hands them its input as a file without touching the disk. Paths are compared exactly;
// `findNoCase` compares without regard to ASCII case like the real one. Writes grow the file as
// the real one would. Single-threaded, one per run of a target.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "xbase/file/file.h"

namespace fuzzing {

class MemoryFileSystem : public xbase::FileSystem {
  public:
    // Sets the bytes of a file, creating it.
    void put(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }

    std::unique_ptr<xbase::File> open(const std::string& path, xbase::OpenMode mode) override;
    std::unique_ptr<xbase::File> create(const std::string& path) override;
    bool exists(const std::string& path) override { return files_.count(path) != 0; }
    void remove(const std::string& path) override { files_.erase(path); }
    void rename(const std::string& from, const std::string& to) override;
    std::optional<std::string> findNoCase(const std::string& path) override;

  private:
    std::map<std::string, std::string> files_;
};

}  // namespace fuzzing
