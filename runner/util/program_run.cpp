/*
 * Finds programs along PATH and runs them as child processes, feeding a text to standard input and
 * collecting standard output up to a deadline. A run keeps a fixed order: pipe and socket pair,
 * spawn, closing the child's ends, sending the input, reading until the output ends, and the wait
 * that collects the child. `runProgram` is the short form on top, which sends no input and hands
 * out the output only for exit code 0.
 */
#include "runner/util/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace portiva {
namespace {

// The extra entries, in the form "NAME=value", take the place of inherited ones of the same name,
// so the child does not see a name twice on their account.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The "=" stays part of the name, so that an extra "PATHS=x" does not displace "PATH=...".
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& x : extra)
            replaced = replaced || x.starts_with(name);
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Reads the pipe until it closes or the deadline passes; false on time-out.
bool drain(int fd, std::string& out, std::chrono::steady_clock::time_point deadline) {
    char buf[4096];
    for (;;) {
        // Worked out anew in each round: the deadline holds for the whole output, not for each
        // piece, and an interrupted poll does not start the time again.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes mean that all write ends are closed; a read error ends the output in the same
        // way.
        if (n <= 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace

// The pointers lead into the strings of `words`, which must outlive the result and stay unchanged
// while it is used. The null at the end is what marks the end of the list for the spawn call.
std::vector<char*> wordPointers(std::vector<std::string>& words) {
    std::vector<char*> out;
    for (std::string& w : words)
        out.push_back(w.data());
    out.push_back(nullptr);
    return out;
}

// Only 0, a child still running, keeps its entry. A collected child and an error, such as a
// process that is no longer a child of ours, both drop it.
void reapFinished(std::vector<int>& pids) {
    std::erase_if(pids, [](int pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

std::optional<std::string> findProgram(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) {
        return ::access(name.c_str(), X_OK) == 0 ? std::optional(name) : std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t pos = 0;
    // The "<=" lets an empty entry after a closing colon have its turn; an empty entry stands for
    // the current folder.
    while (pos <= dirs.size()) {
        const auto colon = dirs.find(':', pos);
        const std::string_view dir = std::string_view(dirs).substr(pos, colon - pos);
        const std::string candidate =
            (dir.empty() ? std::string(".") : std::string(dir)) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string::npos) break;
        pos = colon + 1;
    }
    return std::nullopt;
}

ProgramResult runProgramWithInput(const std::vector<std::string>& argv, const std::string& input,
                                  const std::vector<std::string>& extraEnvironment, int timeoutMs) {
    ProgramResult result;
    if (argv.empty()) return result;
    const auto program = findProgram(argv[0]);
    if (!program) return result;
    int out[2];
    // Without close-on-exec, a program started elsewhere at the same moment could inherit the
    // write end and hold the pipe open after this child has ended.
    if (::pipe2(out, O_CLOEXEC) != 0) return result;
    // The input goes through a socket so that a program that ends without reading it cannot
    // raise SIGPIPE in this process (send with MSG_NOSIGNAL).
    int in[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry the close-on-exec flag, so the child keeps just these
    // as its standard input and output.
    posix_spawn_file_actions_adddup2(&actions, in[1], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = argv;
    // `posix_spawn` does not search PATH, so it gets the path already found; the program sees that
    // path as its own name.
    args[0] = *program;
    std::vector<std::string> env = environmentWith(extraEnvironment);
    auto argp = wordPointers(args);
    auto envp = wordPointers(env);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argp.data(), envp.data());
    // Next this process gives up its copies of the child's ends. With out[1] still open here, the
    // pipe would not report its end and `drain` would run into the deadline.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(in[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(in[0]);
        return result;
    }
    result.started = true;
    // Small inputs (names, passwords) fit into the socket's buffer; a program that does not
    // read them simply leaves them there.
    std::size_t sent = 0;
    while (sent < input.size()) {
        const ssize_t n = ::send(in[0], input.data() + sent, input.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A program that has closed its input is no failure of the run: its output and exit code
        // are still collected.
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(in[0], SHUT_WR);
    result.finished =
        drain(out[0], result.output,
              std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
    ::close(out[0]);
    ::close(in[0]);
    // Must come before the wait, which would otherwise last as long as the program does.
    if (!result.finished) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit code is taken before `finished` is narrowed to a normal exit. A program ended by a
    // signal thus counts as started but not finished.
    if (result.finished && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.finished = result.finished && WIFEXITED(status);
    return result;
}

std::optional<std::string> runProgram(const std::vector<std::string>& argv,
                                      const std::vector<std::string>& extraEnvironment,
                                      int timeoutMs) {
    ProgramResult r = runProgramWithInput(argv, {}, extraEnvironment, timeoutMs);
    // A time-out, an end by signal and a non-zero exit code all look the same to the caller;
    // `runProgramWithInput` tells them apart.
    if (!r.finished || r.exitCode != 0) return std::nullopt;
    return std::move(r.output);
}

}  // namespace portiva
