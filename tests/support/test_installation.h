// A throw-away installation folder for tests: a base directory in the system's temporary
// folder, removed again when the object goes. Each test makes its own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace samples {

class TestInstallation {
  public:
    TestInstallation() {
        char pattern[] = "/tmp/installation-XXXXXX";
        base_ = std::string(mkdtemp(pattern)) + "/";
    }
    ~TestInstallation() { std::filesystem::remove_all(base_); }
    TestInstallation(const TestInstallation&) = delete;
    TestInstallation& operator=(const TestInstallation&) = delete;

    const std::string& base() const { return base_; }
    std::string path(const std::string& relative) const { return base_ + relative; }

    void writeFile(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        std::ofstream(path(relative), std::ios::binary) << bytes;
    }
    void makeDir(const std::string& relative) const {
        std::filesystem::create_directories(path(relative));
    }

  private:
    std::string base_;
};

}  // namespace samples
