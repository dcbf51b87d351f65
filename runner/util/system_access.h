// The system services' one way to the operating system: where its files are and how other
// programs are run.
//
// Every service reads the system's files (mount tables, sysfs, udev's property database, /proc,
// /etc, /dev) through `path`, which puts the root prefix before the absolute name: empty for the
// real system, a folder made by a test otherwise. Programs (mount commands, udisksctl,
// loginctl, lsblk, sound players) are run through a `CommandRunner`, which tests replace by
// one that records the calls and answers them. Directories named in the settings file are
// ordinary paths and never take the prefix. Belongs to the runner's context; one thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runner/util/launch_app.h"
#include "runner/util/program_run.h"

namespace portiva {

class CommandRunner {
  public:
    virtual ~CommandRunner() = default;
    // Runs the program and waits for it, at most `timeoutMs` (then it is killed).
    virtual ProgramResult run(const std::vector<std::string>& argv, const std::string& input,
                              int timeoutMs) = 0;
    // Starts the program and returns at once; false when it could not be started.
    virtual bool start(const std::vector<std::string>& argv) = 0;
    // True when a program of that name is installed (found on PATH).
    virtual bool available(const std::string& program) = 0;
};

// Runs the programs for real (program_run.h). Programs started without waiting are reaped
// whenever the runner is used again and when it goes.
class SpawnCommandRunner : public CommandRunner {
  public:
    ~SpawnCommandRunner() override;
    ProgramResult run(const std::vector<std::string>& argv, const std::string& input,
                      int timeoutMs) override;
    bool start(const std::vector<std::string>& argv) override;
    bool available(const std::string& program) override;

  private:
    void reap();
    std::vector<int> started_;
};

class SystemAccess {
  public:
    // The real system with real programs, unless told otherwise.
    explicit SystemAccess(std::string rootPrefix = {},
                          std::unique_ptr<CommandRunner> commands = nullptr);

    // The system file of that absolute name ("/proc/self/mounts") under the root prefix.
    std::string path(std::string_view absolute) const;
    const std::string& rootPrefix() const { return root_; }
    CommandRunner& commands() { return *commands_; }

    // How long a mount command may take before it is given up (and killed).
    int mountTimeoutMs = 30'000;
    // The programs started by `LaunchApp`.
    Launcher launcher;

  private:
    std::string root_;
    std::unique_ptr<CommandRunner> commands_;
};

// The first line of a small system file without its line end; empty when it cannot be read.
std::string readSystemLine(const std::string& path);

}  // namespace portiva
