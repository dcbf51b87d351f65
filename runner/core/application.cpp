/*
 * Starts forms, layouts and command files by name and keeps the displays around them in step.
 * Every start trims the name and returns false when nothing is left. Forms go into one vector in
 * which a released form leaves a null entry, so code that walks it must allow for null. Errors
 * while a form is created, a layout runs or a program line is evaluated are caught here and become
 * a message, a status text or a report to the error handler. ReadEvents and StopForm work as a
 * pair: the first marks the event loop as running, the second ends it once no live form is left.
 */
#include "runner/core/application.h"

#include <unistd.h>

#include <fstream>

#include "runner/core/directory_tree.h"
#include "runner/core/layout_path.h"
#include "runner/core/report_frame.h"
#include "runner/core/runner_context.h"
#include "runner/core/runner_error.h"
#include "runner/util/byte_text.h"
#include "xbase/expr/expr_compiled.h"

namespace portiva {

namespace {

constexpr const char* kMainCaption = "PORTIVA";

// F_OK asks only whether the path exists, so a folder passes too and opening the file can still
// fail.
bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// `dir` + `name`, the name's last part found in any case inside its folder.
std::string locate(const std::string& dir, const std::string& name) {
    const std::string full = dir + name;
    const std::size_t slash = full.rfind('/');
    // With no folder in the path the search runs in the current one, and the first two characters
    // of the result are cut to give a bare name again.
    if (slash == std::string::npos) return findNoCase(".", full).substr(2);
    return findNoCase(full.substr(0, slash + 1), full.substr(slash + 1));
}

// A period anywhere in the path counts, not only in its last part: "kasse" becomes "kasse.ui",
// while "a.b/kasse" stays as it is.
std::string withExtension(std::string path, const std::string& extension) {
    if (path.find('.') == std::string::npos) path += extension;
    return path;
}

}  // namespace

// The main window's size is read once here. placeAndShow measures big forms against it and returns
// to it, so later resizing of the window does not move the threshold.
cApplication::cApplication(RunnerContext& context, ErrorHandling& errors,
                           ApplicationWindows& windows)
    : context_(context), errors_(errors), windows_(windows) {
    const FormSize main = windows_.mainWindowSize();
    nscreenwidth = main.width;
    nscreenheight = main.height;
}

// Drops the instance lock. If the lock is still held, the channel is closed through its borrowed
// pointer, so the channel must outlive this object or Close_Mutex must be called earlier.
cApplication::~cApplication() {
    Close_Mutex();
}

// Positions count from 1, so position 1 reads index 0. The result is nullptr both out of range and
// for an entry whose form was released.
AppForm* cApplication::form(int position) const {
    if (position < 1 || position > nformcount()) return nullptr;
    return forms_[position - 1].get();
}

bool cApplication::ExecForm(const std::string& className,
                            const std::vector<xbase::Value>& arguments) {
    return startForm(className, arguments, Start::Modeless);
}

bool cApplication::RunModal(const std::string& className,
                            const std::vector<xbase::Value>& arguments) {
    return startForm(className, arguments, Start::Modal);
}

bool cApplication::RunNoShow(const std::string& className,
                             const std::vector<xbase::Value>& arguments) {
    return startForm(className, arguments, Start::NoShow);
}

// Common path of the three starts by class name. An exception from creation is reported and then
// shows up only as a missing new entry, which takeNewForm turns into false.
bool cApplication::startForm(const std::string& className,
                             const std::vector<xbase::Value>& arguments, Start how) {
    const std::string name = upper(trim(className));
    if (name.empty()) return false;
    nerror = 0;
    const std::size_t before = forms_.size();
    try {
        // A null result adds no entry, so an unknown class leaves the collection as it was.
        if (auto created = windows_.createForm(name, arguments)) {
            forms_.push_back(std::move(created));
        }
    } catch (const std::exception& e) {
        // A hidden start reports through the global handler, the other two through a message box
        // of their own.
        if (how == Start::NoShow) {
            errors_.report(reportOf(e, "RUNNOSHOW"));
        } else {
            formCreationFailed(name, reportOf(e, name + ".INIT"));
        }
    }
    if (!takeNewForm(before)) return false;
    // The reference is to the form object, not to the vector's slot, so it stays valid if showing
    // this form starts others and the vector grows.
    AppForm& created = *forms_.back();
    // Only a modeless start goes through placement; a modal form is shown with its own border and
    // without resizing the main window, and NoShow leaves the form hidden.
    if (how == Start::Modal) {
        created.show(true);
    } else if (how == Start::Modeless) {
        placeAndShow(created, false);
    }
    return true;
}

// Compares the count with the one taken before creation. A null last entry, which DoForm can add
// because it pushes the loader's result unchecked, is removed again so that it takes up no
// position.
bool cApplication::takeNewForm(std::size_t countBefore) {
    if (forms_.size() <= countBefore) return false;
    if (!forms_.back()) {
        forms_.pop_back();
        return false;
    }
    return true;
}

void cApplication::placeAndShow(AppForm& form, bool modal) {
    const FormSize main = windows_.mainWindowSize();
    const FormSize size = form.size();
    // The form must be more than 10 smaller in both directions. In a 499x330 window a 488x319 form
    // gets the border (11 and 11), a 488x320 one does not (11 and 10).
    if (!form.hasBorder() && main.width - size.width > 10 && main.height - size.height > 10) {
        form.giveSizableBorder();
    }
    if (lbigforms) {
        // Both directions must exceed the starting size by more than 20. From 499x330 a 520x351
        // form enlarges the window, while 519x400 sets it back to 499x330.
        const bool big = size.width > nscreenwidth + 20 && size.height > nscreenheight + 20;
        windows_.resizeMainWindow(big ? size : FormSize{nscreenwidth, nscreenheight});
    }
    form.show(modal);
}

void cApplication::formCreationFailed(const std::string& className, const ErrorReport& error) {
    // The wait window is closed before the silent check, so it does not stay open after a failed
    // start when no message is shown.
    Stop_Waiting();
    if (lsilent) return;
    const std::string text = "Fehler " + std::to_string(error.number) + " in Zeile " +
                             std::to_string(error.line) + " von " + error.procedure + ":\r" +
                             error.message;
    context_.ui().messageBox(text, boxtype::kOk + boxtype::kIconStop,
                             "Fehler im Formular " + className, 0);
}

bool cApplication::DoForm(const std::string& fileName) {
    const std::string name = trim(fileName);
    if (name.empty()) return false;
    nerror = 0;
    const std::string& dir = context_.globals().formdir;
    // The extension is decided on folder and name together and the folder is then cut off again,
    // so a period in the forms folder also keeps ".ui" from being added.
    const std::string path = locate(dir, withExtension(dir + name, ".ui").substr(dir.size()));
    if (!exists(path)) {
        FileNotFoundMsgBox(path);
        return false;
    }
    const std::size_t before = forms_.size();
    try {
        forms_.push_back(windows_.loadFormFile(path));
    } catch (const std::exception& e) {
        formCreationFailed(upper(name), reportOf(e, "DOFORM"));
    }
    if (!takeNewForm(before)) return false;
    placeAndShow(*forms_.back(), false);
    return true;
}

// The entry is emptied but not erased, which keeps the positions of the other forms. The form is
// told to release before it is destroyed.
void cApplication::StopForm(const AppForm* form) {
    Stop_ProgressBar();
    for (auto& entry : forms_) {
        if (entry && entry.get() == form) {
            entry->release();
            entry.reset();
        }
    }
    bool anyLive = false;
    for (const auto& entry : forms_)
        anyLive = anyLive || entry != nullptr;
    // Without a live form nothing is left to end the loop, so it is ended here, but only while
    // ReadEvents is inside it.
    if (!anyLive && readingEvents_) windows_.endEvents();
}

void cApplication::ReleaseForms() {
    Stop_ProgressBar();
    // Last started, first released. The entries are dropped only after the walk, so the vector is
    // not changed in size under the iterator.
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
        if (*it) {
            (*it)->release();
            it->reset();
        }
    }
    forms_.clear();
}

AppForm* cApplication::activeForm() const {
    std::vector<AppForm*> live;
    for (const auto& entry : forms_) {
        if (entry) live.push_back(entry.get());
    }
    // The windows are asked only when there is at least one live form to choose from.
    return live.empty() ? nullptr : windows_.activeForm(live);
}

// Releases the active form, asks again which one is active, and so on for at most 8 passes. It
// stops early when there is none or when the active form has the same name as the one just
// released; an empty name also stops it at once, because `previous` starts empty.
void cApplication::ReleaseScreenForms() {
    std::string previous;
    for (int pass = 0; pass < 8; ++pass) {
        std::vector<AppForm*> live;
        for (const auto& entry : forms_) {
            if (entry) live.push_back(entry.get());
        }
        AppForm* active = windows_.activeForm(live);
        if (!active || active->name() == previous) return;
        // The name is copied before the release, since `active` points to a destroyed form
        // afterwards and may then only be compared as an address.
        previous = active->name();
        for (auto& entry : forms_) {
            if (entry.get() != active) continue;
            try {
                entry->release();
            } catch (const std::exception&) {
                // Errors while a screen form is released are ignored, as the platform does.
            }
            entry.reset();
        }
    }
}

void cApplication::ReadEvents() {
    bool anyLive = false;
    for (const auto& entry : forms_)
        anyLive = anyLive || entry != nullptr;
    // With no live form, no StopForm call would come to end the loop, so it is not entered.
    if (!anyLive) return;
    readingEvents_ = true;
    windows_.readEvents();
    readingEvents_ = false;
    Stop_Waiting();
}

bool cApplication::runLayout(const std::string& fileName, bool print, const std::string& clause,
                             bool label) {
    const std::string name = trim(fileName);
    if (name.empty()) return false;
    const RunnerGlobals& g = context_.globals();
    const LayoutRun run{layoutFile(context_, name, label ? g.labdir : g.repdir,
                                   label ? ".lbx" : ".frx", AppendExtension::WhenPathHasNoPeriod),
                        label ? LayoutKind::Label : LayoutKind::Report, clause};
    // The file is checked before the engine, so a missing layout is reported as such even when no
    // engine is set.
    if (!exists(run.path)) {
        FileNotFoundMsgBox(run.path);
        return false;
    }
    if (!layouts_) {
        // The escape gives the single byte FC, "ü" in Latin-1; it ends there because "g" is not a
        // hexadecimal digit.
        waitingMessage(label ? "Etikettenausgabe ist nicht verf\xFCgbar."
                             : "Berichtsausgabe ist nicht verf\xFCgbar.");
        return false;
    }
    try {
        if (print) {
            layouts_->print(run);
        } else {
            // The frame lives until the end of this block and so spans the whole preview; it is
            // also destroyed when the preview throws.
            ReportFrame frame(reportWindows_, ReportFrame::Use::Output);
            PreviewWindow window{label ? kLabelPreviewTitle : kReportPreviewTitle, std::nullopt,
                                 true};
            // A report previews in a window over the main window's area; a label in the
            // engine's own preview window.
            const FormSize main = windows_.mainWindowSize();
            if (!label) window.size = FormSize{main.width - 8, main.height - 33};
            layouts_->preview(run, window);
        }
    } catch (const std::exception& e) {
        const ErrorReport r = reportOf(e, run.path);
        waitingMessage("Fehler " + std::to_string(r.number) +
                       (label ? " im Label " : " im Report ") + run.path + "\r\n" + r.message);
        return false;
    }
    return true;
}

bool cApplication::DoReport(const std::string& name, bool print, const std::string& clause) {
    return runLayout(name, print, clause, false);
}

bool cApplication::DoLabel(const std::string& name, bool print, const std::string& clause) {
    return runLayout(name, print, clause, true);
}

bool cApplication::DoMenu(const std::string& fileName) {
    return runCommandFile(fileName, ".mpr");
}

bool cApplication::DoProgram(const std::string& fileName) {
    return runCommandFile(fileName, ".prg");
}

// Evaluates a text file line by line, each line being one complete expression. An error in a line
// is reported and the next line still runs, so true means that the file was found, not that it ran
// without errors.
bool cApplication::runCommandFile(const std::string& fileName, const std::string& extension) {
    const std::string name = trim(fileName);
    if (name.empty()) return false;
    const bool absolute = name.front() == '/';
    const std::string path = locate(absolute ? "" : "./", withExtension(name, extension));
    if (!exists(path)) {
        FileNotFoundMsgBox(path);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // Counting in the loop header includes skipped lines, so reported numbers match the file as an
    // editor shows it.
    for (int number = 1; std::getline(in, line); ++number) {
        // The file is read in binary mode and getline cuts only at the line feed, so the carriage
        // return of a CRLF ending is removed here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string statement = trim(line);
        if (statement.empty() || statement.front() == '*' || statement.starts_with("&&")) continue;
        try {
            (void)xbase::Expression::parse(statement).evaluate(context_.evalContext());
        } catch (const std::exception& e) {
            ErrorReport r = reportOf(e, upper(name));
            // The position in the file replaces the line from the exception, which knows nothing
            // of this file.
            r.line = number;
            r.statement = statement;
            errors_.report(r);
        }
    }
    return true;
}

void cApplication::waitingMessage(const std::string& text) {
    if (!lsilent) context_.ui().statusMessage(text, 0);
}

std::string cApplication::animationFile() const {
    // The order is the preference: the GIF wins if several exist. The result is empty when none is
    // found.
    for (const char* name : {"UHR.gif", "UHR.mng", "UHR.apng"}) {
        const std::string path = findNoCase(context_.globals().basedir, name);
        if (exists(path)) return path;
    }
    return {};
}

void cApplication::Start_Waiting(const std::string& message) {
    try {
        const std::string file = animationFile();
        // The line is written only when the window is about to open, not each time its message
        // changes.
        if (file.empty() && !waitShown_) {
            context_.ui().writeLine("Kein Dateiname oder keine Datensatzherkunft angegeben.");
        }
        windows_.showWait(message, file);
        // Set only after the window has come up, so a failed showWait leaves nothing for
        // Stop_Waiting to close.
        waitShown_ = true;
    } catch (const std::exception&) {
        // Errors of the wait window are ignored: it is only a display.
    }
}

void cApplication::Stop_Waiting() {
    if (!waitShown_) return;
    waitShown_ = false;
    windows_.closeWait();
}

void cApplication::Start_ProgressBar(double steps, const std::string& title,
                                     const std::optional<std::string>& information) {
    // When the state refuses the step count, as it does for 0, a bar already shown keeps its
    // values and stays up.
    if (!progress_.start(steps)) return;
    windows_.showProgress(progress_, title, information);
    progressShown_ = true;
}

void cApplication::Update_ProgressBar(std::optional<double> steps,
                                      const std::optional<std::string>& information) {
    if (!progressShown_) return;
    const bool changed = progress_.update(steps);
    // Called even when the bar's width has not changed, because a new information text may have to
    // be shown.
    windows_.updateProgress(progress_, changed, information);
}

void cApplication::Stop_ProgressBar() {
    if (!progressShown_) return;
    progressShown_ = false;
    windows_.closeProgress();
}

int cApplication::FileNotFoundMsgBox(const std::string& path) {
    if (lsilent) return 0;
    return context_.ui().messageBox("File \"" + path + "\" not found.",
                                    boxtype::kOk + boxtype::kIconStop, kMainCaption, 0);
}

// The number is recorded and the displays are closed even in silent mode; only the question is
// left out, and the answer is then false. Otherwise true means that the user chose OK.
bool cApplication::OnError(int number, const std::string& method, int line,
                           const std::string& objectName) {
    nerror = number;
    context_.ui().clearStatus();
    Stop_Waiting();
    Stop_ProgressBar();
    if (lsilent) return false;
    const std::string text = "ERROR " + std::to_string(number) + " at Line " +
                             std::to_string(line) + "\rMethod:    " + method +
                             "\rClass:     " + objectName;
    return context_.ui().messageBox(text, boxtype::kOkCancel + boxtype::kIconStop, kMainCaption,
                                    0) == answer::kOk;
}

bool cApplication::Check_Mutex(const std::string& name, bool noShow) {
    // The flag holds the name plus one NUL character, so it is one longer than the name and not
    // equal to it.
    cexeflag = name + '\0';
    lock_ = InstanceLock::acquire(name);
    if (!lock_) {
        // The lock belongs to another instance: that one is asked to come forward unless the
        // caller wants no display. Listening starts only for the holder of the lock.
        if (!noShow && channel_) channel_->raiseRunning(name);
        cexeflag.clear();
        return false;
    }
    if (channel_) channel_->listen(name);
    return true;
}

void cApplication::Close_Mutex() {
    // The channel is closed only by the holder of the lock, so a refused instance does not touch
    // it and a second call does nothing more.
    if (channel_ && lock_) channel_->close();
    lock_.reset();
    cexeflag.clear();
}

void cApplication::OnMainWindowFocus(bool got) {
    if (!got) {
        windows_.enableMainWindow(true);
        return;
    }
    // The last live entry in starting order is taken, whichever form the windows would name as
    // active.
    AppForm* last = nullptr;
    for (const auto& entry : forms_) {
        if (entry) last = entry.get();
    }
    if (!last) return;  // without a form the main window keeps working
    windows_.enableMainWindow(false);
    last->activate();
}

bool cApplication::OnSysCommand(int wparam, int lparam) {
    if (!sysHook_) return false;
    lsyscmd = true;
    bool handled = true;
    if (wparam == syscmd::kMinimize) {
        windows_.minimiseMainWindow();
    } else if (wparam == syscmd::kRestore) {
        windows_.restoreMainWindow();
    } else {
        // The first command not handled here removes the hook and keeps its two parameters for
        // reading later. Further commands return false at the top until BindSysCommand is called
        // again.
        sysHook_ = false;
        syscmd_wparam = wparam;
        syscmd_lparam = lparam;
        handled = false;
    }
    lsyscmd = false;
    return handled;
}

}  // namespace portiva
