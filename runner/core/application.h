// The application object `goApp` (class `cApplication`): the frame of everything interactive
// in the runner and the shared code.
//
// It owns the collection of forms it started (positions from 1; an entry whose form was
// released stays and holds no form until `ReleaseForms`), starts forms by class name or from
// form files in `formdir` (Qt Designer ".ui" files), runs menu and program files, hands report
// and label layouts to the report engine (to the printer, or into a preview window during which
// the main window cannot be closed), shows the wait window and the progress bar, receives
// the errors of forms (`OnError`), guards the single instance (`Check_Mutex`) and maps the main
// window's system commands. What is shown goes through `ApplicationWindows` and the UI port;
// with `lsilent` set (always in the runner) it shows no message boxes and no waiting messages.
//
// Borrows the runner's context (directories, UI port, session) and the global error handler;
// used by the runner's one thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/core/application_windows.h"
#include "runner/core/error_handler.h"
#include "runner/core/instance_lock.h"
#include "runner/core/layout_engine.h"
#include "runner/core/progress_bar_state.h"
#include "runner/core/report_windows.h"

namespace portiva {

class RunnerContext;

// Where another running instance is told to come forward, and where this one listens.
class InstanceChannel {
  public:
    virtual ~InstanceChannel() = default;
    virtual void raiseRunning(const std::string& name) = 0;
    virtual void listen(const std::string& name) = 0;
    virtual void close() = 0;
};

// System command parameters of the main window.
namespace syscmd {
inline constexpr int kMinimize = 61472;
inline constexpr int kRestore = 61728;
inline constexpr int kClose = 61536;
}  // namespace syscmd

class cApplication {
  public:
    cApplication(RunnerContext& context, ErrorHandling& errors, ApplicationWindows& windows);
    ~cApplication();
    cApplication(const cApplication&) = delete;
    cApplication& operator=(const cApplication&) = delete;

    // The report side, borrowed; without an engine report and label output is not available,
    // without report windows the main window keeps its frame and there is no designer or
    // browser.
    void setLayoutEngine(LayoutEngine* engine) { layouts_ = engine; }
    void setReportWindows(ReportWindows* windows) { reportWindows_ = windows; }
    LayoutEngine* layoutEngine() const { return layouts_; }
    ReportWindows* reportWindows() const { return reportWindows_; }
    ApplicationWindows& windows() const { return windows_; }
    // The live form of the collection that is active in the main window; nullptr when none.
    AppForm* activeForm() const;
    void setInstanceChannel(InstanceChannel* channel) { channel_ = channel; }

    // Fields.
    bool lsilent = false;
    bool lbigforms = false;
    int nscreenheight = 0, nscreenwidth = 0;
    double nerror = 0;
    std::string cexeflag;
    int syscmd_wparam = 0, syscmd_lparam = 0;
    bool lsyscmd = false;
    bool waitShown() const { return waitShown_; }
    bool progressShown() const { return progressShown_; }
    const ProgressBarState& progress() const { return progress_; }

    // The collection: number of entries, and the form at a position (1..n; nullptr when empty).
    int nformcount() const { return static_cast<int>(forms_.size()); }
    AppForm* form(int position) const;

    bool ExecForm(const std::string& className, const std::vector<xbase::Value>& arguments = {});
    bool RunModal(const std::string& className, const std::vector<xbase::Value>& arguments = {});
    bool RunNoShow(const std::string& className, const std::vector<xbase::Value>& arguments = {});
    bool DoForm(const std::string& fileName);
    void StopForm(const AppForm* form);
    void ReleaseForms();
    void ReleaseScreenForms();
    void ReadEvents();

    bool DoReport(const std::string& name, bool print, const std::string& clause = {});
    bool DoLabel(const std::string& name, bool print, const std::string& clause = {});
    bool DoMenu(const std::string& fileName);
    bool DoProgram(const std::string& fileName);

    void Start_Waiting(const std::string& message = {});
    void Stop_Waiting();
    void Start_ProgressBar(double steps, const std::string& title,
                           const std::optional<std::string>& information = std::nullopt);
    void Update_ProgressBar(std::optional<double> steps = std::nullopt,
                            const std::optional<std::string>& information = std::nullopt);
    void Stop_ProgressBar();

    int FileNotFoundMsgBox(const std::string& path);
    bool OnError(int number, const std::string& method, int line, const std::string& objectName);

    bool Check_Mutex(const std::string& name, bool noShow = false);
    void Close_Mutex();
    bool holdsMutex() const { return lock_.has_value(); }

    // The main window got (true) or lost the focus: while it has it, it is disabled and the
    // collection's last live form is activated again; losing it enables the window again.
    void OnMainWindowFocus(bool got);

    void BindSysCommand() { sysHook_ = true; }
    bool sysCommandBound() const { return sysHook_; }
    // A system command of the main window; true when it was handled here, false when it goes
    // to the window's default processing.
    bool OnSysCommand(int wparam, int lparam);

  private:
    enum class Start { Modeless, Modal, NoShow };
    bool startForm(const std::string& className, const std::vector<xbase::Value>& arguments,
                   Start how);
    bool takeNewForm(std::size_t countBefore);
    void placeAndShow(AppForm& form, bool modal);
    void formCreationFailed(const std::string& className, const ErrorReport& error);
    bool runLayout(const std::string& name, bool print, const std::string& clause, bool label);
    bool runCommandFile(const std::string& fileName, const std::string& extension);
    void waitingMessage(const std::string& text);
    std::string animationFile() const;

    RunnerContext& context_;
    ErrorHandling& errors_;
    ApplicationWindows& windows_;
    LayoutEngine* layouts_ = nullptr;
    ReportWindows* reportWindows_ = nullptr;
    InstanceChannel* channel_ = nullptr;
    std::vector<std::unique_ptr<AppForm>> forms_;
    ProgressBarState progress_;
    bool waitShown_ = false;
    bool progressShown_ = false;
    bool readingEvents_ = false;
    bool sysHook_ = false;
    std::optional<InstanceLock> lock_;
};

}  // namespace portiva
