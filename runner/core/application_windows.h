// The window side of the application object: forms, the wait window, the progress bar and the
// main window, as `cApplication` asks for them.
//
// The application object keeps the rules (which form, which size, which message); this
// interface only does what it is told. The program implements it with Qt (runner/ui); tests
// implement it with recording fakes. A form is owned by the application object's collection
// through `AppForm`; the windows side never keeps one. Used by the runner's one thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/core/progress_bar_state.h"
#include "xbase/expr/value.h"

namespace portiva {

struct FormSize {
    int width = 0;
    int height = 0;
};

// One form of the collection.
class AppForm {
  public:
    virtual ~AppForm() = default;
    // The form's class name in upper case and its object name.
    virtual std::string className() const = 0;
    virtual std::string name() const = 0;
    virtual FormSize size() const = 0;
    virtual bool hasBorder() const = 0;
    virtual void giveSizableBorder() = 0;
    // Centred in the main window; modal returns when the form has closed.
    virtual void show(bool modal) = 0;
    // Brings the form to the front and gives it the focus.
    virtual void activate() = 0;
    // Disables the form, detaches its controls from their data, makes it closable and closes it.
    virtual void release() = 0;
    // Its always-on-top state (a form that cannot float above others answers false).
    virtual bool alwaysOnTop() const { return false; }
    virtual void setAlwaysOnTop(bool /*onTop*/) {}
};

class ApplicationWindows {
  public:
    virtual ~ApplicationWindows() = default;

    // A form of a registered class, created with the arguments; nullptr when the class is not
    // known or what it makes is not a form. Throws when the form's creation fails.
    virtual std::unique_ptr<AppForm> createForm(const std::string& className,
                                                const std::vector<xbase::Value>& arguments) = 0;
    // A form from a form file, hidden; throws when the file cannot be read as a form.
    virtual std::unique_ptr<AppForm> loadFormFile(const std::string& path) = 0;

    virtual FormSize mainWindowSize() const = 0;
    virtual void resizeMainWindow(FormSize size) = 0;
    // The form that is active in the main window, among `candidates`; nullptr when none.
    virtual AppForm* activeForm(const std::vector<AppForm*>& candidates) = 0;

    // The wait window with its message and animation file (empty: none found).
    virtual void showWait(const std::string& message, const std::string& animationFile) = 0;
    virtual void closeWait() = 0;

    // The progress bar: shown (or restarted) with a title and, when given, an information line.
    virtual void showProgress(const ProgressBarState& state, const std::string& title,
                              const std::optional<std::string>& information) = 0;
    virtual void updateProgress(const ProgressBarState& state, bool redrawBar,
                                const std::optional<std::string>& information) = 0;
    virtual void closeProgress() = 0;

    // Processes user events until `endEvents` is called.
    virtual void readEvents() = 0;
    virtual void endEvents() = 0;

    // The main window's system commands.
    virtual void minimiseMainWindow() = 0;
    virtual void restoreMainWindow() = 0;
    virtual void closeMainWindow() = 0;
    virtual void enableMainWindow(bool enabled) = 0;
};

}  // namespace portiva
