// Runs one of our command-line programs for a test: arguments as separate words, extra
// environment variables, no terminal on standard input; what it printed and its exit code.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

// Starts a program with posix_spawn, waits for it to end and returns its result. Output travels
// through two files in a fresh temporary directory, which are read after the exit and then
// removed.
extern char** environ;

namespace portiva::testing {

struct ToolResult {
    // Stays -1 if the program could not be started.
    int exitCode = -1;
    std::string out, err;
};

inline ToolResult runTool(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env = {}) {
    // A writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/tool-run-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    const std::string outPath = dir + "/out", errPath = dir + "/err";
    // The test's variables come first, so a lookup that takes the first match, as glibc's getenv
    // does, prefers them to inherited ones.
    std::vector<std::string> envStore = env;
    for (char** e = environ; *e != nullptr; ++e)
        envStore.emplace_back(*e);
    std::vector<std::string> argStore = {program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    // These pointers refer into argStore and envStore, which must not change from here until the
    // spawn.
    std::vector<char*> argv, envp;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    for (std::string& e : envStore)
        envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // With files instead of pipes, a program that prints a lot cannot block while the parent sits
    // in waitpid.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    ToolResult r;
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Death by a signal follows the shell's convention: SIGKILL, 9, gives 137.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    const auto slurp = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    ::rmdir(dir.c_str());
    return r;
}

}  // namespace portiva::testing
