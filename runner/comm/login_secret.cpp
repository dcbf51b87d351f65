/*
 * Takes a password from the first source that has one: the settings value, the environment
 * variable, then a terminal prompt with echo switched off. An empty value counts as missing and
 * passes on to the next source.
 */
#include "runner/comm/login_secret.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace portiva {
namespace {

std::string promptWithoutEcho(const std::string& prompt) {
    // With standard input from a pipe or file the result is empty, and nothing is read from it.
    if (!::isatty(STDIN_FILENO)) return {};
    std::cerr << prompt << std::flush;
    termios old{};
    const bool haveTerminal = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (haveTerminal) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    // Without this the terminal would stay without echo after the call.
    if (haveTerminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    // The Enter key was not echoed either, so the line break is written here.
    std::cerr << "\n";
    return line;
}

}  // namespace

LoginSecret readLoginSecret(const std::string& fromSettings, const std::string& settingsPath,
                            const char* environmentName, const std::string& prompt) {
    LoginSecret secret;
    if (!fromSettings.empty()) {
        secret.password = fromSettings;
        struct stat st {};
        // Mode 0640 sets the flag, 0600 does not; a failed stat() leaves it false.
        secret.settingsFileReadableByOthers =
            ::stat(settingsPath.c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
        return secret;
    }
    if (const char* env = std::getenv(environmentName); env != nullptr && *env != '\0') {
        secret.password = env;
        return secret;
    }
    secret.password = promptWithoutEcho(prompt);
    return secret;
}

}  // namespace portiva
