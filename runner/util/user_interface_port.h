// The runner's one way to the user: status ("wait") window, message boxes, answer boxes and the
// output lines of the main window.
//
// Procedures never talk to the window system themselves (nor to the desktop's default
// programs); they call this interface, which the
// application implements with Qt and tests with `RecordingUserInterface`. Texts are bytes in
// Windows-1252; the Qt implementation converts them at its edge. An implementation belongs to
// the runner's context and is used from the runner's one thread only.
#pragma once

#include <string>
#include <vector>

namespace portiva {

// Answers of a message box, as the platform numbers them.
namespace answer {
inline constexpr int kTimeOut = -1;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kAbort = 3;
inline constexpr int kRetry = 4;
inline constexpr int kIgnore = 5;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace answer

// Box types, as the platform composes them: buttons + icon + default button.
namespace boxtype {
inline constexpr int kOk = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kAbortRetryIgnore = 2;
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
inline constexpr int kRetryCancel = 5;
inline constexpr int kIconStop = 16;
inline constexpr int kIconQuestion = 32;
inline constexpr int kIconExclamation = 48;
inline constexpr int kIconInformation = 64;
inline constexpr int kDefaultButton2 = 256;
inline constexpr int kDefaultButton3 = 512;
}  // namespace boxtype

class UserInterfacePort {
  public:
    virtual ~UserInterfacePort() = default;

    // Shows the text in the status window; it closes after `timeoutSeconds` (0: until cleared
    // or replaced) or when the user presses a key.
    virtual void statusMessage(const std::string& text, double timeoutSeconds) = 0;
    virtual void clearStatus() = 0;

    // A modal message box; `timeoutMs` 0 waits for the user. The answer is one of `answer`.
    virtual int messageBox(const std::string& text, int type, const std::string& title,
                           int timeoutMs) = 0;

    // A modal box with 2 to 5 labelled buttons; the number of the button pressed (1..n), 0 for
    // Escape or the close button. `defaultButton` 0 means the first.
    virtual int answerBox(const std::string& message, const std::string& title,
                          const std::vector<std::string>& captions, int defaultButton,
                          bool canClose) = 0;

    // Appends a line to the output area of the main window.
    virtual void writeLine(const std::string& text) = 0;

    // Serves the events that are waiting (repaints, timers, input), as a long wait does in
    // steps; the default has no event loop to serve.
    virtual void processEvents() {}

    // Hands an address (a URL with its scheme: "https://…", "mailto:…", "file:///…") to the
    // desktop's default program; true when one took it. The default has no desktop.
    virtual bool openUrl(const std::string& /*url*/) { return false; }
};

}  // namespace portiva
