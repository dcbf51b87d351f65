/*
 * Runs other programs and builds system file names for the services. SpawnCommandRunner looks a
 * program up, starts it with its standard streams on /dev/null and keeps the process id in
 * started_; run, start and the destructor each call reap on that list. SystemAccess holds the root
 * prefix and owns the command runner, a SpawnCommandRunner when none is handed in.
 */
#include "runner/util/system_access.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>

extern char** environ;

namespace portiva {

SpawnCommandRunner::~SpawnCommandRunner() {
    reap();
}

void SpawnCommandRunner::reap() {
    reapFinished(started_);
}

ProgramResult SpawnCommandRunner::run(const std::vector<std::string>& argv,
                                      const std::string& input, int timeoutMs) {
    reap();
    return runProgramWithInput(argv, input, {}, timeoutMs);
}

bool SpawnCommandRunner::start(const std::vector<std::string>& argv) {
    reap();
    if (argv.empty()) return false;
    const auto program = findProgram(argv[0]);
    if (!program) return false;
    std::vector<std::string> args = argv;
    // posix_spawn does not search PATH, so the first word becomes the path found. The pointers
    // made next refer to args, which must stay unchanged until the spawn.
    args[0] = *program;
    std::vector<char*> argp = wordPointers(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int r = ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno; pid counts only after 0.
    if (r != 0) return false;
    started_.push_back(pid);
    return true;
}

bool SpawnCommandRunner::available(const std::string& program) {
    return findProgram(program).has_value();
}

SystemAccess::SystemAccess(std::string rootPrefix, std::unique_ptr<CommandRunner> commands)
    : root_(std::move(rootPrefix)),
      commands_(commands ? std::move(commands) : std::make_unique<SpawnCommandRunner>()) {
    // Slashes at the end go because absolute names bring their own: "/tmp/t/" and "/proc/stat"
    // give "/tmp/t/proc/stat".
    while (!root_.empty() && root_.back() == '/')
        root_.pop_back();
}

std::string SystemAccess::path(std::string_view absolute) const {
    return root_ + std::string(absolute);
}

std::string readSystemLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace portiva
