// A fake system root for the system services' tests: a temporary folder in which a test writes
// the system files it needs (mount table, fstab, sysfs, udev's database, /proc, /etc, /dev),
// and a command runner that records what would have been run and answers from the test.
// Removed again when the object goes; each test makes its own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runner/util/system_access.h"

namespace portiva::testing {

class RecordingCommandRunner : public CommandRunner {
  public:
    struct Call {
        std::vector<std::string> argv;
        std::string input;
        bool waited = true;
    };
    // Answers a call; the default ends every program with exit code 0 and no output.
    std::function<ProgramResult(const Call&)> answer = [](const Call&) {
        return ProgramResult{true, true, 0, {}};
    };

    ProgramResult run(const std::vector<std::string>& argv, const std::string& input,
                      int) override {
        calls->push_back({argv, input, true});
        return answer(calls->back());
    }
    bool start(const std::vector<std::string>& argv) override {
        calls->push_back({argv, {}, false});
        return answer(calls->back()).started;
    }

    // Programs the fake system has; every one unless the test says otherwise.
    std::function<bool(const std::string&)> installed = [](const std::string&) { return true; };
    bool available(const std::string& program) override { return installed(program); }

    // Shared so that the test keeps seeing the calls after handing the runner away.
    std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();
};

class FakeSystem {
  public:
    FakeSystem() {
        char pattern[] = "/tmp/portiva-sys-XXXXXX";
        root_ = std::string(mkdtemp(pattern));
    }
    ~FakeSystem() { std::filesystem::remove_all(root_); }
    FakeSystem(const FakeSystem&) = delete;
    FakeSystem& operator=(const FakeSystem&) = delete;

    const std::string& root() const { return root_; }
    // The path of an absolute system name inside the fake root.
    std::string path(const std::string& absolute) const { return root_ + absolute; }

    void write(const std::string& absolute, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path(absolute)).parent_path());
        std::ofstream(path(absolute), std::ios::binary) << bytes;
    }
    void makeDir(const std::string& absolute) const {
        std::filesystem::create_directories(path(absolute));
    }
    void link(const std::string& target, const std::string& absolute) const {
        std::filesystem::create_directories(std::filesystem::path(path(absolute)).parent_path());
        std::filesystem::create_symlink(target, path(absolute));
    }

    // A SystemAccess on this root with a recording command runner; `calls` sees its calls.
    std::unique_ptr<SystemAccess> access(RecordingCommandRunner** runner = nullptr) const {
        auto commands = std::make_unique<RecordingCommandRunner>();
        if (runner) *runner = commands.get();
        return std::make_unique<SystemAccess>(root_, std::move(commands));
    }

  private:
    std::string root_;
};

}  // namespace portiva::testing
