// The Qt side of the application object: forms as widgets, the wait window, the progress bar,
// the main window's size and system commands.
//
// Forms by class name come from the registry of form classes (`registerFormClass`: a class
// name in upper case and a function that builds the widget from the start arguments); form
// files are Qt Designer ".ui" files read by the form-file reader (`setFormFileReader`; a plain
// QUiLoader until the form classes install theirs, runner/forms/form_class.h). The object borrows
// the main window and owns the wait window and the progress bar while they are shown. GUI thread
// only.
#pragma once

#include <QEventLoop>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "runner/core/application_windows.h"
#include "runner/ui/progress_window.h"
#include "runner/ui/wait_window.h"

class QFile;
class QString;
class QWidget;

namespace portiva {

using FormFactory = std::function<QWidget*(const std::vector<xbase::Value>& arguments)>;
// Reads a form file into a hidden widget; nullptr with the reason in `error` when it cannot.
using FormFileReader = std::function<QWidget*(QFile& file, QString& error)>;

class QtApplicationWindows : public ApplicationWindows {
  public:
    explicit QtApplicationWindows(QWidget* mainWindow);
    ~QtApplicationWindows() override;

    void registerFormClass(const std::string& className, FormFactory factory);
    void setFormFileReader(FormFileReader reader) { reader_ = std::move(reader); }
    cWaitForm* waitWindow() const { return wait_.get(); }
    ProgressBar* progressBar() const { return progress_.get(); }

    std::unique_ptr<AppForm> createForm(const std::string& className,
                                        const std::vector<xbase::Value>& arguments) override;
    std::unique_ptr<AppForm> loadFormFile(const std::string& path) override;
    FormSize mainWindowSize() const override;
    void resizeMainWindow(FormSize size) override;
    AppForm* activeForm(const std::vector<AppForm*>& candidates) override;
    void showWait(const std::string& message, const std::string& animationFile) override;
    void closeWait() override;
    void showProgress(const ProgressBarState& state, const std::string& title,
                      const std::optional<std::string>& information) override;
    void updateProgress(const ProgressBarState& state, bool redrawBar,
                        const std::optional<std::string>& information) override;
    void closeProgress() override;
    void readEvents() override;
    void endEvents() override;
    void minimiseMainWindow() override;
    void restoreMainWindow() override;
    void closeMainWindow() override;
    void enableMainWindow(bool enabled) override;

  private:
    QPointer<QWidget> main_;
    std::map<std::string, FormFactory> classes_;
    FormFileReader reader_;
    std::unique_ptr<cWaitForm> wait_;
    std::unique_ptr<ProgressBar> progress_;
    QEventLoop events_;
};

}  // namespace portiva
