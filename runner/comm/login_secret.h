// Where the administrator's tools get a password from: the settings file, an environment
// variable, or a prompt on the terminal without echo, in that order. Never from a command line,
// so that no password shows in a process list. Reads the terminal of the calling process.
#pragma once

#include <optional>
#include <string>

namespace portiva {

struct LoginSecret {
    std::string password;
    // Set when the settings file holds the password and others than its owner may read the file.
    bool settingsFileReadableByOthers = false;
};

// `fromSettings` is the settings file's value (empty: none), `settingsPath` that file;
// `environmentName` the variable; `prompt` the question for the terminal (no terminal: the
// empty password).
LoginSecret readLoginSecret(const std::string& fromSettings, const std::string& settingsPath,
                            const char* environmentName, const std::string& prompt);

}  // namespace portiva
