// `LaunchApp`: starting another program and (usually) waiting for it.
//
// The command line is split into words as Windows programs split theirs: blanks separate,
// double quotes group (and are removed), nothing else is special; no shell sees it. The first
// word is the program, found on PATH unless it holds a "/". It starts in the start directory
// when one is given. The window mode's first three letters, in any case, choose the show mode
// ("HID" 0 hidden, "NOR" 1 normal, "MIN" 2 minimised, "MAX" 3 maximised; anything else lets
// the program choose); it reaches the program as its window hint: PORTIVA_SHOWMODE=0..3 in its
// environment, and for "hidden" also QT_QPA_PLATFORM=offscreen, so that a Qt program shows no
// window at all. Standard input, output and error are those of the runner.
//
// Waiting happens in steps of 200 ms; after each step the UI port serves its pending events
// (`Peek_Win_Msgs`), so the runner's windows stay alive. The result is the program's exit code
// (128 + the signal number when a signal ended it), 0 at once with no-wait, −1 when it could
// not be started: then the message "Fehler bei CreateProcess, Code: " + the system's error
// number is shown, titled "LaunchApp-Fehler", closing itself after 5 seconds. A program
// started without waiting is collected by the launcher later (no zombie stays behind).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runner/util/user_interface_port.h"

namespace portiva {

// The show mode of a window mode text; nothing lets the program choose.
std::optional<int> showMode(const std::string& windowMode);

// The words of a command line.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

class Launcher {
  public:
    ~Launcher();

    int LaunchApp(const std::string& commandLine, const std::string& startDirectory,
                  const std::string& windowMode, bool noWait, UserInterfacePort& ui);

  private:
    void reap();
    std::vector<int> running_;
};

}  // namespace portiva
