// The Qt implementation of the runner's UI port.
//
// With a display it shows the status window, message boxes that close themselves after their
// time-out, the answer boxes and, through the line sink, the main window's output lines.
// Without a display (`headless`: the offscreen platform of a scheduler's run) nothing waits:
// a message box answers `answer::kTimeOut` at once, an answer box 0 (as Escape), and what would
// have been shown is written to standard error; error boxes (stop icon) also go to the error
// sink, which the runner points at its log. Lives on the GUI thread, owned by the context.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "runner/ui/status_window.h"
#include "runner/util/user_interface_port.h"

namespace portiva {

class QtUserInterface : public UserInterfacePort {
  public:
    explicit QtUserInterface(bool headless);
    ~QtUserInterface() override;

    bool headless() const { return headless_; }
    // Receives every output line (the main window's list).
    void setLineSink(std::function<void(const std::string&)> sink) { lineSink_ = std::move(sink); }
    // Receives the text of every error box (stop icon), shown or not.
    void setErrorSink(std::function<void(const std::string&)> sink) {
        errorSink_ = std::move(sink);
    }

    void statusMessage(const std::string& text, double timeoutSeconds) override;
    void clearStatus() override;
    int messageBox(const std::string& text, int type, const std::string& title,
                   int timeoutMs) override;
    int answerBox(const std::string& message, const std::string& title,
                  const std::vector<std::string>& captions, int defaultButton,
                  bool canClose) override;
    void writeLine(const std::string& text) override;
    // The application's pending events.
    void processEvents() override;
    // QDesktopServices (handlers the program registered first, then the desktop's default
    // program); without a display nothing is opened: false, and the address to standard error.
    bool openUrl(const std::string& url) override;

  private:
    void toStandardError(const std::string& kind, const std::string& text) const;

    bool headless_;
    std::unique_ptr<StatusWindow> status_;
    std::function<void(const std::string&)> lineSink_;
    std::function<void(const std::string&)> errorSink_;
};

// True when no display is reachable (no DISPLAY and no WAYLAND_DISPLAY, or the platform is
// offscreen or minimal).
bool noDisplay();

}  // namespace portiva
