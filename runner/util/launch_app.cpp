/*
 * Starts a program with posix_spawn and then either polls until it ends or remembers its pid.
 * LaunchApp splits the command line, looks up the first word, builds the environment and spawns; a
 * failure in any of these ends in the same message box. Pids started without waiting gather in
 * running_, which is passed to reapFinished at the start of each LaunchApp call and in the
 * destructor.
 */
#include "runner/util/launch_app.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "runner/util/byte_text.h"
#include "runner/util/program_run.h"

extern char** environ;

namespace portiva {
namespace {

constexpr int kStepMs = 200;

std::vector<std::string> childEnvironment(std::optional<int> mode) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry = *e;
        // Inherited hints are dropped before the new ones are added, so that no name appears
        // twice. Without a mode the environment passes through unchanged.
        if (mode && (entry.starts_with("PORTIVA_SHOWMODE=") ||
                     (*mode == 0 && entry.starts_with("QT_QPA_PLATFORM=")))) {
            continue;
        }
        env.emplace_back(entry);
    }
    if (mode) {
        env.push_back("PORTIVA_SHOWMODE=" + std::to_string(*mode));
        if (*mode == 0) env.push_back("QT_QPA_PLATFORM=offscreen");
    }
    return env;
}

// Waits up to one step for the process to end; true when it has.
bool waitStep(int pidfd, pid_t pid, int& status) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // An error other than EINTR also counts as the end, since no later call could report the
    // process and the caller would loop on.
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    // A pidfd becomes readable when the process ends, so poll returns early. Without one the step
    // is slept through, and the end is noticed up to 200 ms late.
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        ::poll(&p, 1, kStepMs);
    } else {
        ::usleep(kStepMs * 1000);
    }
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

int exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

std::optional<int> showMode(const std::string& windowMode) {
    const std::string head = upper(windowMode.substr(0, 3));
    if (head == "HID") return 0;
    if (head == "NOR") return 1;
    if (head == "MIN") return 2;
    if (head == "MAX") return 3;
    return std::nullopt;
}

std::vector<std::string> splitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    // inWord is kept apart from the word's text so that "" yields an empty word.
    bool inWord = false, quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            // A quote only toggles grouping and does not end a word: a"b c"d gives the one word
            // "ab cd".
            quoted = !quoted;
            inWord = true;
        } else if (isBlank(c) && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

Launcher::~Launcher() {
    reap();
}

void Launcher::reap() {
    reapFinished(running_);
}

int Launcher::LaunchApp(const std::string& commandLine, const std::string& startDirectory,
                        const std::string& windowMode, bool noWait, UserInterfacePort& ui) {
    reap();
    std::vector<std::string> args = splitCommandLine(commandLine);
    // Stands as the error when the line has no words or the program is not found, as posix_spawn
    // is then not reached.
    int error = ENOENT;
    const auto program = args.empty() ? std::nullopt : findProgram(args[0]);
    pid_t pid = 0;
    if (program) {
        args[0] = *program;
        std::vector<std::string> env = childEnvironment(showMode(windowMode));
        auto argp = wordPointers(args);
        auto envp = wordPointers(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!startDirectory.empty()) {
            // The directory changes in the child alone. If that fails, posix_spawn reports the
            // error.
            posix_spawn_file_actions_addchdir_np(&actions, startDirectory.c_str());
        }
        // posix_spawn returns the error number itself and does not report it through errno.
        error = ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argp.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
    }
    if (!program || error != 0) {
        ui.messageBox("Fehler bei CreateProcess, Code: " + std::to_string(error),
                      boxtype::kOk + boxtype::kIconStop, "LaunchApp-Fehler", 5000);
        return -1;
    }
    if (noWait) {
        running_.push_back(pid);
        return 0;
    }
    // A failed call gives a negative value, which waitStep answers by sleeping instead of polling.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    int status = 0;
    while (!waitStep(pidfd, pid, status))
        ui.processEvents();
    if (pidfd >= 0) ::close(pidfd);
    return exitCodeOf(status);
}

}  // namespace portiva
