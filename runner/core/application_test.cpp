/*
 * Checks the application object against fakes that write each call into a text log, so the tests
 * compare what happened and in which order. Forms and windows share one log, while message boxes,
 * status texts and lines are read from the recording user interface. Table tests build a new
 * application and new windows for each row to start with an empty log and fresh form numbers. The
 * instance lock is tested with a real second process.
 */
#include "runner/core/application.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "runner/core/runner_context.h"
#include "runner/core/runner_error.h"
#include "runner/util/recording_user_interface.h"
#include "tests/support/test_installation.h"

namespace portiva {
namespace {

// Writes to the log of the windows that created it. `log` has no default, so whoever makes a form
// must set it, and the windows must outlive the form.
struct FakeForm : AppForm {
    std::string cls, objectName;
    FormSize formSize;
    bool border = true;
    std::vector<std::string>* log;
    std::string className() const override { return cls; }
    std::string name() const override { return objectName; }
    FormSize size() const override { return formSize; }
    bool hasBorder() const override { return border; }
    void giveSizableBorder() override { log->push_back("border " + objectName); }
    void show(bool modal) override { log->push_back((modal ? "modal " : "show ") + objectName); }
    void release() override { log->push_back("release " + objectName); }
    void activate() override { log->push_back("activate " + objectName); }
};

// The class name chooses the outcome: KASSE gives a form, KAPUTT throws and any other name gives
// nullptr. `nextSize` and `nextBorder` shape the next form made by class name.
struct FakeWindows : ApplicationWindows {
    std::vector<std::string> log;
    FormSize main{499, 330};
    FormSize nextSize{200, 100};
    bool nextBorder = true;
    int created = 0;
    std::string active;  // object name of the active form

    std::unique_ptr<AppForm> createForm(const std::string& cls,
                                        const std::vector<xbase::Value>&) override {
        // Logged before the outcome is chosen, so failed attempts leave a trace as well.
        log.push_back("create " + cls);
        if (cls == "KAPUTT") throw RunnerError(1098, "kaputt", "KAPUTT.INIT", 7);
        if (cls != "KASSE") return nullptr;
        auto f = std::make_unique<FakeForm>();
        f->cls = cls;
        // The number makes object names unique within one FakeWindows: KASSE1, KASSE2 and so on.
        // It is not reset when forms are released.
        f->objectName = cls + std::to_string(++created);
        f->formSize = nextSize;
        f->border = nextBorder;
        f->log = &log;
        return f;
    }
    // The border stays at its default of true, so forms from files never ask for a sizable one
    // here.
    std::unique_ptr<AppForm> loadFormFile(const std::string& path) override {
        log.push_back("load " + path);
        auto f = std::make_unique<FakeForm>();
        f->cls = "FORM";
        f->objectName = "file" + std::to_string(++created);
        f->log = &log;
        return f;
    }
    FormSize mainWindowSize() const override { return main; }
    void resizeMainWindow(FormSize s) override {
        log.push_back("main " + std::to_string(s.width) + "x" + std::to_string(s.height));
    }
    // When `active` matches no form the last one counts as active, so releasing forms one by one
    // walks backwards through the collection.
    AppForm* activeForm(const std::vector<AppForm*>& forms) override {
        for (AppForm* f : forms) {
            if (f->name() == active) return f;
        }
        return forms.empty() ? nullptr : forms.back();
    }
    void showWait(const std::string& m, const std::string& file) override {
        log.push_back("wait " + m + " [" + file + "]");
    }
    void closeWait() override { log.push_back("nowait"); }
    void showProgress(const ProgressBarState& s, const std::string& title,
                      const std::optional<std::string>& info) override {
        // to_string writes a floating-point value with six decimals, hence "3.000000" in the
        // expected logs.
        log.push_back("progress " + title + " " + std::to_string(s.totallines) +
                      (info ? " info" : ""));
    }
    void updateProgress(const ProgressBarState& s, bool redraw,
                        const std::optional<std::string>&) override {
        // Only updates that change the bar are logged, so the log shows how often it would be
        // redrawn.
        if (redraw) log.push_back("bar " + std::to_string(s.width));
    }
    void closeProgress() override { log.push_back("noprogress"); }
    void readEvents() override { log.push_back("events"); }
    void endEvents() override { log.push_back("endevents"); }
    void minimiseMainWindow() override { log.push_back("minimise"); }
    void restoreMainWindow() override { log.push_back("restore"); }
    void closeMainWindow() override { log.push_back("close"); }
    void enableMainWindow(bool on) override { log.push_back(on ? "enable" : "disable"); }
};

RunnerOptions optionsFor(const samples::TestInstallation& inst) {
    RunnerOptions o;
    o.baseDirectory = inst.base();
    o.regional = RegionalSettings{};
    o.sessionSequenceFile = inst.path("session.seq");
    return o;
}

// The order of the members matters: each one uses those above it, and destruction runs backwards,
// so the application and its forms go before the windows whose log they write to. `ui` refers to
// the context's own recorder; assigning a new recorder to it clears the recorded calls for the
// application too.
struct AppFixture : ::testing::Test {
    samples::TestInstallation inst;
    RunnerContext context{optionsFor(inst)};
    RecordingUserInterface& ui = static_cast<RecordingUserInterface&>(context.ui());
    ErrorHandling errors{context.globals(), ui, "PORTIVA"};
    FakeWindows windows;
    cApplication app{context, errors, windows};
};

// A blank name must not reach the windows, so its log stays empty. The other names arrive trimmed
// and in upper case, and neither a null result nor an exception may leave an entry behind.
TEST_F(AppFixture, StartsFormsByClassName) {
    struct Case {
        std::string name;
        bool result;
        int entries;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"", false, 0, {}},
        {"   ", false, 0, {}},
        {"  kasse ", true, 1, {"create KASSE", "show KASSE1"}},
        {"KUNDE", false, 0, {"create KUNDE"}},
        {"kaputt", false, 0, {"create KAPUTT"}},
    };
    for (const Case& c : cases) {
        FakeWindows w;
        cApplication a(context, errors, w);
        a.nerror = 5;
        EXPECT_EQ(a.ExecForm(c.name), c.result) << c.name;
        EXPECT_EQ(a.nformcount(), c.entries) << c.name;
        EXPECT_EQ(w.log, c.log) << c.name;
    }
}

// The exception's number, line and procedure must all appear in the box. In silent mode the start
// still fails, but the message count stays at 1.
TEST_F(AppFixture, FailingCreationIsShownUnlessSilent) {
    EXPECT_FALSE(app.ExecForm("kaputt"));
    ASSERT_EQ(ui.texts("message").size(), 1u);
    EXPECT_EQ(ui.calls().back().text, "Fehler 1098 in Zeile 7 von KAPUTT.INIT:\rkaputt");
    EXPECT_EQ(ui.calls().back().title, "Fehler im Formular KAPUTT");
    EXPECT_EQ(ui.calls().back().type, boxtype::kOk + boxtype::kIconStop);

    app.lsilent = true;
    EXPECT_FALSE(app.RunModal("kaputt"));
    EXPECT_EQ(ui.texts("message").size(), 1u);

    // RunNoShow hands the error to the global handler instead.
    errors.SetErrSave();
    EXPECT_FALSE(app.RunNoShow("kaputt"));
    EXPECT_EQ(context.globals().lasterror, 1098);
}

// Each limit is tested on both sides. For the border the form must be more than 10 smaller than
// 499x330 in both directions, and 488x320 fails on height alone. For big forms the limit is
// 519x350: a width of 519 is not enough and resets the window, while 520x351 enlarges it.
TEST_F(AppFixture, BorderAndBigFormRules) {
    struct Case {
        FormSize size;
        bool border;
        bool bigforms;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {{489, 320}, false, false, {"create KASSE", "show KASSE1"}},  // exactly 10 smaller
        {{488, 319}, false, false, {"create KASSE", "border KASSE1", "show KASSE1"}},
        {{488, 320}, false, false, {"create KASSE", "show KASSE1"}},
        {{100, 100}, true, false, {"create KASSE", "show KASSE1"}},
        {{600, 400}, true, true, {"create KASSE", "main 600x400", "show KASSE1"}},
        {{519, 400}, true, true, {"create KASSE", "main 499x330", "show KASSE1"}},
        {{520, 351}, true, true, {"create KASSE", "main 520x351", "show KASSE1"}},
    };
    for (const Case& c : cases) {
        FakeWindows w;
        w.nextSize = c.size;
        w.nextBorder = c.border;
        cApplication a(context, errors, w);
        a.lbigforms = c.bigforms;
        EXPECT_TRUE(a.ExecForm("KASSE"));
        EXPECT_EQ(w.log, c.log) << c.size.width << "x" << c.size.height;
    }
}

// A borderless 10x10 form would get a border if it were placed, so the missing "border" entries
// prove that placement was skipped. The second form is created but never shown.
TEST_F(AppFixture, ModalAndHiddenStartsSkipPlacement) {
    windows.nextBorder = false;
    windows.nextSize = {10, 10};
    EXPECT_TRUE(app.RunModal("kasse"));
    EXPECT_TRUE(app.RunNoShow("kasse"));
    EXPECT_EQ(windows.log,
              (std::vector<std::string>{"create KASSE", "modal KASSE1", "create KASSE"}));
    EXPECT_EQ(app.nformcount(), 2);
}

TEST_F(AppFixture, CollectionKeepsReleasedEntriesUntilReleaseForms) {
    app.ExecForm("kasse");
    app.ExecForm("kasse");
    AppForm* first = app.form(1);
    // Empties the first position without moving the second form, which is still found at 2.
    app.StopForm(first);
    EXPECT_EQ(app.nformcount(), 2);
    EXPECT_EQ(app.form(1), nullptr);
    ASSERT_NE(app.form(2), nullptr);
    windows.log.clear();
    // The fake loop returns at once. The one remaining live form is enough for it to be entered.
    app.ReadEvents();
    EXPECT_EQ(windows.log, std::vector<std::string>{"events"});
    app.ReleaseForms();
    EXPECT_EQ(app.nformcount(), 0);
    // KASSE1 was released by StopForm and must not be released a second time.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"events", "release KASSE2"}));
    windows.log.clear();
    app.ReadEvents();  // nothing to wait for
    EXPECT_TRUE(windows.log.empty());
}

TEST_F(AppFixture, ReleaseScreenFormsStopsAtTheSameNameOrNone) {
    // Ten forms are more than the limit of 8 passes. No active name is set, so KASSE10 goes first,
    // then KASSE9, down to KASSE3.
    for (int i = 0; i < 10; ++i)
        app.ExecForm("kasse");
    windows.log.clear();
    app.ReleaseScreenForms();
    int released = 0;
    for (const auto& l : windows.log)
        released += l.starts_with("release ");
    EXPECT_EQ(released, 8);

    windows.log.clear();
    windows.active = "KASSE1";  // the same form stays active: one pass only
    app.ReleaseForms();
    // The counter runs on, so this form is KASSE11 and the only entry. After its release the
    // second pass finds no live form and returns.
    app.ExecForm("kasse");
    windows.active = app.form(1)->name();
    windows.log.clear();
    app.ReleaseScreenForms();
    EXPECT_EQ(windows.log, std::vector<std::string>{"release " + windows.active});
}

TEST_F(AppFixture, FormFilesFromTheFormsFolder) {
    const std::string formdir = context.globals().formdir;
    EXPECT_FALSE(app.DoForm("  "));
    // With no matching file, the message shows the name as typed with the extension added.
    EXPECT_FALSE(app.DoForm("kasse"));
    ASSERT_EQ(ui.texts("message").size(), 1u);
    EXPECT_EQ(ui.calls().back().text, "File \"" + formdir + "kasse.ui\" not found.");
    EXPECT_EQ(ui.calls().back().title, "PORTIVA");

    // writeFile takes a path inside the installation, so the base folder is cut from the front of
    // formdir. The upper-case name must then be found for "kasse".
    inst.writeFile(formdir.substr(inst.base().size()) + "KASSE.UI", "<ui/>");
    EXPECT_TRUE(app.DoForm("kasse"));
    // The load is the first log entry because the two earlier calls returned before reaching the
    // windows.
    EXPECT_EQ(windows.log.front(), "load " + formdir + "KASSE.UI");
    EXPECT_EQ(app.nformcount(), 1);

    app.lsilent = true;
    EXPECT_FALSE(app.DoForm("fehlt"));
    EXPECT_EQ(ui.texts("message").size(), 1u);
}

// No engine is set in this test. Missing files must still be reported as missing, and only a
// layout that exists leads to the status text about the output.
TEST_F(AppFixture, LayoutPathsAndMissingEngine) {
    RunnerGlobals& g = context.globals();
    struct Case {
        std::string repdir;
        std::string name;
        std::string expectedPath;
    };
    const std::string base = inst.base();
    // In order: the extension is added, a given one is kept, a period in the folder prevents
    // adding one, and an absolute name ignores the report folder.
    const std::vector<Case> cases = {
        {base + "REPORTS/", "umsatz", base + "REPORTS/umsatz.frx"},
        {base + "REPORTS/", "umsatz.txt", base + "REPORTS/umsatz.txt"},
        {base + "BER.2014/", "umsatz", base + "BER.2014/umsatz"},  // a period in the folder
        {base + "REPORTS/", base + "andere/umsatz", base + "andere/umsatz.frx"},
    };
    for (const Case& c : cases) {
        g.repdir = c.repdir;
        // Clears the recorder through the reference, so each row sees exactly one call.
        ui = RecordingUserInterface();
        EXPECT_FALSE(app.DoReport(c.name, false));
        ASSERT_EQ(ui.calls().size(), 1u) << c.name;
        EXPECT_EQ(ui.calls()[0].text, "File \"" + c.expectedPath + "\" not found.");
    }
    EXPECT_FALSE(app.DoReport("", true));
    EXPECT_FALSE(app.DoLabel(" ", true));

    g.repdir = base + "REPORTS/";
    // Differs from "umsatz.frx" only in case, so reaching the engine check shows that the file was
    // found.
    inst.writeFile("REPORTS/Umsatz.FRX", "");
    ui = RecordingUserInterface();
    EXPECT_FALSE(app.DoReport("umsatz", true));
    EXPECT_EQ(ui.texts("status"),
              std::vector<std::string>{"Berichtsausgabe ist nicht verf\xFCgbar."});
}

TEST_F(AppFixture, ProgramFilesRunLineByLineThroughTheHandler) {
    const std::string cwd = std::filesystem::current_path();
    // A relative program name is looked up in the current folder, so the test moves into the
    // installation and goes back before it checks the messages.
    std::filesystem::current_path(inst.base());
    inst.writeFile("START.PRG", "* Kommentar\r\n1 + 1\r\n\r\n1 / \"a\"\r\nUPPER('x')\r\n");
    errors.SetErrShow();
    ui.queueAnswer(answer::kOk);
    EXPECT_TRUE(app.DoProgram("start"));
    EXPECT_FALSE(app.DoMenu("start"));
    std::filesystem::current_path(cwd);
    const auto messages = ui.texts("message");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("\rMethod:    START\rLine:         4\r\r1 / \"a\""),
              std::string::npos)
        << messages[0];
    EXPECT_EQ(messages[1], "File \"./start.mpr\" not found.");
}

TEST_F(AppFixture, ProgressBarCounting) {
    // Three steps over a full width of 300 give 100 each. Of the ten updates only the first three
    // move the bar; the others find it full.
    app.Start_ProgressBar(3, "Export");
    for (int i = 0; i < 10; ++i)
        app.Update_ProgressBar();
    EXPECT_EQ(app.progress().width, 300);
    EXPECT_DOUBLE_EQ(app.progress().pixelperatom, 100);
    EXPECT_EQ(windows.log, (std::vector<std::string>{"progress Export 3.000000", "bar 100",
                                                     "bar 200", "bar 300"}));
    windows.log.clear();
    // A start with 0 steps is refused: nothing is shown and the values of the running bar stay.
    app.Start_ProgressBar(0, "Neu");
    EXPECT_TRUE(windows.log.empty());
    EXPECT_EQ(app.progress().totallines, 3);
    EXPECT_EQ(app.progress().width, 300);

    app.Start_ProgressBar(7, "", "Datei 1");
    // 300 / 7 is kept with four decimals as 42.8571. Seven steps then make 299.9997, which is cut
    // to 299, so a finished bar can end one short of the full width.
    EXPECT_DOUBLE_EQ(app.progress().pixelperatom, 42.8571);
    app.Update_ProgressBar(7);
    EXPECT_EQ(app.progress().width, 299);
    app.Start_ProgressBar(1000, "Viele");
    windows.log.clear();
    app.Update_ProgressBar();
    app.Update_ProgressBar();
    app.Update_ProgressBar();
    app.Update_ProgressBar();
    // The width is a whole number: 0.3, 0.6 and 0.9 stay at 0, and the fourth update reaches 1.2
    // and draws 1.
    EXPECT_EQ(windows.log, std::vector<std::string>{"bar 1"});  // 0.3 pixels per step
    app.Stop_ProgressBar();
    windows.log.clear();
    app.Update_ProgressBar();
    EXPECT_TRUE(windows.log.empty());
}

TEST_F(AppFixture, OnErrorRecordsAndStopsDisplays) {
    app.Start_Waiting("Bitte warten");
    app.Start_ProgressBar(5, "Import");
    // Starting the wait window without an animation has already written a line, so the recorder is
    // cleared before the error is raised.
    ui = RecordingUserInterface();
    app.lsilent = true;
    // Silent mode suppresses the box, but the number must be stored and both displays closed.
    EXPECT_FALSE(app.OnError(1705, "CLICK", 12, "cmdok"));
    EXPECT_EQ(app.nerror, 1705);
    EXPECT_FALSE(app.waitShown());
    EXPECT_FALSE(app.progressShown());
    EXPECT_EQ(ui.texts("message").size(), 0u);

    app.lsilent = false;
    ui.queueAnswer(answer::kOk);
    EXPECT_TRUE(app.OnError(9, "VALID", 3, "txtpreis"));
    EXPECT_EQ(ui.calls().back().text, "ERROR 9 at Line 3\rMethod:    VALID\rClass:     txtpreis");
    EXPECT_EQ(ui.calls().back().timeout, 0);
    // The same error answered with Cancel gives false, so the result follows the answer and not
    // the error.
    ui.queueAnswer(answer::kCancel);
    EXPECT_FALSE(app.OnError(9, "VALID", 3, "txtpreis"));
}

TEST_F(AppFixture, WaitWindowAnimationFromTheBaseFolder) {
    // There is no animation yet, so the hint is written once and the window opens without a file.
    app.Start_Waiting("Daten werden gelesen");
    EXPECT_EQ(ui.texts("line"),
              std::vector<std::string>{"Kein Dateiname oder keine Datensatzherkunft angegeben."});
    // The lower-case name must be found for "UHR.gif", and the path must carry the spelling on
    // disk.
    inst.writeFile("uhr.GIF", "GIF89a");
    app.Start_Waiting("Weiter");
    EXPECT_EQ(windows.log.back(), "wait Weiter [" + inst.base() + "uhr.GIF]");
    app.Stop_Waiting();
    // The second stop finds the window closed already and must not close it again.
    app.Stop_Waiting();
    EXPECT_EQ(std::count(windows.log.begin(), windows.log.end(), "nowait"), 1);
}

struct FakeChannel : InstanceChannel {
    std::vector<std::string> log;
    void raiseRunning(const std::string& n) override { log.push_back("raise " + n); }
    void listen(const std::string& n) override { log.push_back("listen " + n); }
    void close() override { log.push_back("close"); }
};

// The parent holds the lock while a forked child asks for the same name, once with and once
// without permission to raise the running instance. The child sends its result back as text
// through a pipe.
TEST_F(AppFixture, SecondProcessDoesNotGetTheMutex) {
    ::setenv("PORTIVA_LOCKDIR", inst.base().c_str(), 1);
    FakeChannel channel;
    app.setInstanceChannel(&channel);
    ASSERT_TRUE(app.Check_Mutex("Global\\PORTIVA", true));
    EXPECT_EQ(app.cexeflag, std::string("Global\\PORTIVA") + '\0');
    // The part of the name up to the backslash does not appear in the lock file's name.
    EXPECT_EQ(InstanceLock::pathFor("Global\\PORTIVA"), inst.base() + "PORTIVA.lock");
    for (bool noShow : {false, true}) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            // The child uses its own channel, so its log holds only what the refused instance did
            // and the parent's channel stays untouched.
            FakeChannel other;
            FakeWindows w;
            cApplication second(context, errors, w);
            second.setInstanceChannel(&other);
            const bool got = second.Check_Mutex("Global\\PORTIVA", noShow);
            const std::string answer = (got ? "got" : "refused") +
                                       std::string(other.log.empty() ? "" : " " + other.log[0]);
            (void)!write(pipeFds[1], answer.data(), answer.size());
            // Ends the child without running destructors or the rest of the test, so its inherited
            // copies of the fixture are not torn down there.
            _exit(0);
        }
        close(pipeFds[1]);
        // Waiting before reading works because the short answer fits into the pipe's buffer and
        // the child does not block on writing.
        waitpid(pid, nullptr, 0);
        // Filled with zeros and read one byte short, so the text always ends in a NUL.
        char buffer[100] = {};
        (void)!read(pipeFds[0], buffer, sizeof buffer - 1);
        close(pipeFds[0]);
        EXPECT_EQ(std::string(buffer), noShow ? "refused" : "refused raise Global\\PORTIVA");
    }
    app.Close_Mutex();
    // Only the holder listens and closes; the child's request is not in this log.
    EXPECT_EQ(channel.log, (std::vector<std::string>{"listen Global\\PORTIVA", "close"}));
    EXPECT_TRUE(app.cexeflag.empty());
    // Succeeds only if Close_Mutex has really given the lock back.
    EXPECT_TRUE(app.Check_Mutex("Global\\PORTIVA", true));
    app.Close_Mutex();  // while the channel, a local of this test, still lives
    ::unsetenv("PORTIVA_LOCKDIR");
}

TEST_F(AppFixture, FocusGoesToTheLastLiveForm) {
    app.OnMainWindowFocus(true);
    EXPECT_TRUE(windows.log.empty());  // no form: the main window stays usable
    app.ExecForm("kasse");
    app.ExecForm("kasse");
    // The second entry is now empty, so the search for the last live form must pass over it and
    // give KASSE1.
    app.StopForm(app.form(2));
    windows.log.clear();
    app.OnMainWindowFocus(true);
    app.OnMainWindowFocus(false);
    // The main window is disabled before the form is activated, and enabled again only when it
    // loses the focus.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"disable", "activate KASSE1", "enable"}));
}

TEST_F(AppFixture, SystemCommands) {
    struct Case {
        int wparam;
        bool handled;
        std::string action;
        bool hookAfter;
    };
    // The two handled commands keep the hook. The other two must remove it and leave the call to
    // the window's default processing.
    for (const Case& c : {Case{syscmd::kMinimize, true, "minimise", true},
                          Case{syscmd::kRestore, true, "restore", true},
                          Case{syscmd::kClose, false, "", false}, Case{61488, false, "", false}}) {
        FakeWindows w;
        cApplication a(context, errors, w);
        // Without BindSysCommand even minimise and restore are passed on, and the log must show
        // nothing for this call.
        EXPECT_FALSE(a.OnSysCommand(c.wparam, 0));  // not bound yet
        a.BindSysCommand();
        EXPECT_EQ(a.OnSysCommand(c.wparam, 42), c.handled);
        EXPECT_EQ(a.sysCommandBound(), c.hookAfter);
        EXPECT_EQ(w.log, c.action.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{c.action});
        // The parameters are stored only for a command that was passed on; a handled one leaves
        // both at 0.
        EXPECT_EQ(a.syscmd_wparam, c.handled ? 0 : c.wparam);
        EXPECT_EQ(a.syscmd_lparam, c.handled ? 0 : 42);
        EXPECT_FALSE(a.lsyscmd);
    }
}

}  // namespace
}  // namespace portiva
