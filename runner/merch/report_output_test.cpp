// The output dispatch over the recording UI port: the answer box's variants and loop, what each
// button runs, the layouts' paths, the windows and the main window's frame, the compaction
// after a designer saved a change, the PDF module and the resource table.
#include "runner/merch/report_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runner/core/application.h"
#include "runner/core/quiet_windows.h"
#include "runner/core/runner_context.h"
#include "runner/core/runner_error.h"
#include "runner/util/recording_user_interface.h"
#include "tests/support/installation_tables.h"
#include "tests/support/test_installation.h"
#include "xbase/session/session.h"

namespace portiva {
namespace {

using samples::TestInstallation;
using xbase::Value;

// Writes a flag's word only when that flag is set, apart from enabled, which shows as " disabled"
// when it is off. A plain enabled window of 499x330 with no other flag thus gives just "frame
// 499x330", and the tests compare these strings literally.
std::string frameText(const MainWindowFrame& f) {
    std::ostringstream s;
    s << "frame " << f.size.width << "x" << f.size.height << (f.closable ? " closable" : "")
      << (f.maximizable ? " maximizable" : "") << (f.maximised ? " maximised" : "")
      << (f.menus ? " menus" : "") << (f.enabled ? "" : " disabled");
    return s.str();
}

std::string sizeText(FormSize s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// One list shared by reference between the fake engine, report windows, forms and window factory,
// so the order of calls across them can be checked and not just the calls of one object.
struct Log {
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
};

// Records layout runs instead of doing them. While `failure` holds an error, print and preview
// throw it before logging, so a failed run leaves no line; writePdf takes no notice of it.
struct FakeEngine : LayoutEngine {
    Log& log;
    RunnerContext& ctx;
    std::optional<xbase::Error> failure;
    FakeEngine(Log& l, RunnerContext& c) : log(l), ctx(c) {}
    void print(const LayoutRun& run) override {
        if (failure) throw *failure;
        log.add("print " + run.path + " [" + run.clause + "]");
    }
    // The line ends in " resource" when `taldorres` is open at the moment of the call. The tests
    // find that table closed again after the run, so this suffix is what shows that it was in use
    // during the preview. "own" stands for a window without a given size.
    void preview(const LayoutRun& run, const PreviewWindow& w) override {
        if (failure) throw *failure;
        log.add("preview " + run.path + " [" + run.clause + "] " + w.title + " " +
                (w.size ? sizeText(*w.size) : "own") + (w.printButton ? "" : " noprint") +
                (ctx.session().area("taldorres") ? " resource" : ""));
    }
    void writePdf(const LayoutRun& run, const PdfDocument& d) override {
        log.add("pdf " + run.path + " " + d.file);
    }
};

// Holds the main window's frame as state: a frame that is set is logged and is also what the next
// mainWindowFrame() returns. Giving back a wrong frame after one operation would therefore show in
// the later ones.
struct FakeReportWindows : ReportWindows {
    Log& log;
    MainWindowFrame frame{{499, 330}, true, false, true, true, true};
    bool designerAvailable = true;
    std::function<void(const DesignerWindow&)> designerSaves;  // what the user does in it
    explicit FakeReportWindows(Log& l) : log(l) {}
    MainWindowFrame mainWindowFrame() const override { return frame; }
    void setMainWindowFrame(const MainWindowFrame& f) override {
        frame = f;
        log.add(frameText(f));
    }
    bool openDesigner(const DesignerWindow& w) override {
        if (!designerAvailable) return false;
        log.add(std::string(w.kind == LayoutKind::Label ? "label" : "report") + " designer " +
                w.path + " '" + w.title + "' " + sizeText(w.size) + (w.onTop ? " ontop" : ""));
        // Runs inside openDesigner, before it returns, so a change to the layout file made here
        // happens while the caller is still waiting for the designer to close.
        if (designerSaves) designerSaves(w);
        return true;
    }
    void browseTable(const BrowseWindow& w) override {
        log.add("browse '" + w.title + "' " + sizeText(w.size) + " " + w.fontName + " " +
                std::to_string(w.fontPoints) + (w.onTop ? " ontop" : ""));
    }
};

// A form that starts on top of the others and logs each setAlwaysOnTop, which makes the lowering
// and raising around a designer visible among the frame lines.
struct FakeForm : AppForm {
    Log& log;
    bool onTop = true;
    explicit FakeForm(Log& l) : log(l) {}
    std::string className() const override { return "KASSE"; }
    std::string name() const override { return "KASSE1"; }
    FormSize size() const override { return {200, 100}; }
    bool hasBorder() const override { return true; }
    void giveSizableBorder() override {}
    void show(bool) override {}
    void activate() override {}
    void release() override {}
    bool alwaysOnTop() const override { return onTop; }
    void setAlwaysOnTop(bool on) override {
        onTop = on;
        log.add(on ? "form ontop" : "form not ontop");
    }
};

// Hands out a FakeForm whatever class name is asked for. The 499x330 passed to the base is the
// same size that FakeReportWindows starts with.
struct FakeWindows : testing::QuietWindows {
    Log& log;
    explicit FakeWindows(Log& l) : QuietWindows({499, 330}), log(l) {}
    std::unique_ptr<AppForm> createForm(const std::string&,
                                        const std::vector<xbase::Value>&) override {
        return std::make_unique<FakeForm>(log);
    }
};

// Builds a context on the installation's folders and gives back its UI port through `ui`. The
// context owns the port, so the raw pointer may be used only as long as the context lives.
std::unique_ptr<RunnerContext> makeContext(const TestInstallation& inst,
                                           RecordingUserInterface*& ui) {
    // "fremd" lies outside the program's own folders and serves as the target of drive X, which
    // settings() maps to it.
    for (const char* dir : {"REPORTS", "LABELS", "SYS", "PROGS", "EXPORT", "DATEN", "fremd"})
        inst.makeDir(dir);
    RunnerOptions o;
    o.baseDirectory = inst.base();
    o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
    o.sessionSequenceFile = inst.path("seq");
    auto port = std::make_unique<RecordingUserInterface>();
    // The pointer has to be taken before the move in the next step, after which `port` is empty.
    ui = port.get();
    o.ui = std::move(port);
    return std::make_unique<RunnerContext>(std::move(o));
}

class ReportOutputTest : public ::testing::Test {
  protected:
    // Starts with default settings, one record in ARTIKEL as the current table, and two empty
    // layout files. Empty is enough because the fake engine never reads them. The mixed and upper
    // case of "Umsatz.FRX" is deliberate test data: the tests ask for "umsatz" and must still
    // reach it.
    ReportOutputTest() {
        settings("");
        app_.setLayoutEngine(&engine_);
        app_.setReportWindows(&reportWindows_);
        // Keeps just the numbers of errors that go to the error handler, so a test can count
        // reports without depending on their text.
        ctx_->setErrorReporter([this](const xbase::Error& e) { reported_.push_back(e.number()); });
        samples::writeTable(inst_.path("DATEN/artikel.dbf"), "identnr C(8), preis N(8,2)",
                            {{{"identnr", Value::character("00000001")}}}, {});
        ctx_->session().use(inst_.path("DATEN/artikel.dbf"));
        inst_.writeFile("REPORTS/Umsatz.FRX", "");
        inst_.writeFile("LABELS/preis.lbx", "");
    }

    // Writes the whole settings file anew, so `extra` replaces what an earlier call added; it must
    // start with a section of its own, or its lines would fall into [DRIVES]. The assertion leaves
    // only this function when loading fails, and the caller goes on.
    void settings(const std::string& extra) {
        inst_.writeFile("TILVERO.INI", "[DRIVES]\nX=" + inst_.path("fremd") + "\n" + extra);
        ASSERT_TRUE(ctx_->loadSettings());
    }
    // Queues the buttons in the order in which the boxes will ask. File-not-found boxes draw from
    // the same queue as the question, so a test that expects one has to put its answer in between.
    void answers(std::initializer_list<int> buttons) {
        for (int b : buttons)
            ui_->queueAnswer(b);
    }
    // The captions of each answer box shown, in order. Message boxes and status texts are left
    // out, so the size is the number of times the question was asked.
    std::vector<std::vector<std::string>> boxes() const {
        std::vector<std::vector<std::string>> shown;
        for (const auto& c : ui_->calls())
            if (c.kind == "answer") shown.push_back(c.captions);
        return shown;
    }
    // An empty file will do, since the buttons depend on its presence. The upper-case name also
    // covers the lookup in any case.
    void pdfModule() { inst_.writeFile("PROGS/PDFWRITE.SO", ""); }
    std::string path(const std::string& relative) const { return inst_.path(relative); }

    // The order of these members matters, as they are initialised from top to bottom. `ui_` must
    // stand before `ctx_`: makeContext fills it, and a later initialiser would set it back to
    // null. The log and the context must exist before the fakes that keep references to them, and
    // `app_` comes last because it takes the context, the error handling and the windows.
    TestInstallation inst_;
    RecordingUserInterface* ui_ = nullptr;
    std::unique_ptr<RunnerContext> ctx_ = makeContext(inst_, ui_);
    Log log_;
    FakeEngine engine_{log_, *ctx_};
    FakeReportWindows reportWindows_{log_};
    ErrorHandling errors_{ctx_->globals(), *ui_, "PORTIVA"};
    FakeWindows windows_{log_};
    cApplication app_{*ctx_, errors_, windows_};
    std::vector<int> reported_;
};

TEST_F(ReportOutputTest, TheButtonsFollowEditingPdfAndTheExtendedPreview) {
    const std::vector<std::string> five = {"DRUCKEN", "REP-EDIT", "BROWSER", "PDF", "ABBRUCH"};
    const std::vector<std::string> fiveExtended = {"DRUCKEN", "REP-EDIT", "BROWSER", "ERWEITERT",
                                                   "ABBRUCH"};
    const std::vector<std::string> editOnly = {"DRUCKEN", "REP-EDIT", "BROWSER", "ABBRUCH"};
    const std::vector<std::string> pdfOnly = {"DRUCKEN", "VORSCHAU", "PDF", "ABBRUCH"};
    const std::vector<std::string> extendedOnly = {"DRUCKEN", "VORSCHAU", "ERWEITERT", "ABBRUCH"};
    const std::vector<std::string> three = {"DRUCKEN", "VORSCHAU", "ABBRUCH"};
    // One row for each combination of settings. Row four, with PDF_Reports "0" and no module,
    // still expects ERWEITERT, so the extended preview depends on neither. Row five has the
    // setting but no module and row six the module but no setting; both fall back to the four
    // buttons without PDF.
    struct Case {
        bool edit;
        const char* pdfSetting;
        bool module;
        std::optional<Value> extended;  // the caller's glExtReports, when declared
        std::vector<std::string> captions;
    } cases[] = {
        {true, "1", true, std::nullopt, five},
        {true, "1", true, Value::logical(true), fiveExtended},
        {true, "1", true, Value::logical(false), five},
        {true, "0", false, Value::logical(true), fiveExtended},
        {true, "1", false, std::nullopt, editOnly},
        {true, "0", true, std::nullopt, editOnly},
        {false, "1", true, std::nullopt, pdfOnly},
        {false, "1", true, Value::logical(true), extendedOnly},
        {false, "0", true, std::nullopt, three},
        {false, "1", true, Value::character("T"), pdfOnly},  // not a logical: not set
    };
    for (const Case& c : cases) {
        // Editing is switched through the settings file here, so reading [SERVICE] Repedit is
        // covered too; other tests set `canrepedit` directly.
        settings(std::string("[SERVICE]\nRepedit=") + (c.edit ? "1" : "0") +
                 "\n[OPTIONS]\nPDF_Reports=" + c.pdfSetting + "\n");
        // Takes away the module of an earlier row, which would otherwise still count in a row that
        // expects none. Removing a file that does not exist is no error.
        std::filesystem::remove(path("PROGS/PDFWRITE.SO"));
        if (c.module) pdfModule();
        // A row without a value runs with the variable set to false, which also overwrites the
        // true left by the row before.
        ctx_->session().setVariable("glExtReports", c.extended.value_or(Value::logical(false)));
        *ui_ = RecordingUserInterface();
        // Has to follow the assignment above, which puts a fresh recorder into the same object and
        // so drops the old calls and answers. The context's port remains valid because the object
        // itself is not replaced.
        answers({0});
        RepoPrint(*ctx_, app_, "umsatz", "Liste drucken?", "Umsatzliste");
        // Cancelling at once must leave the question as the single call: no message and no status
        // text.
        ASSERT_EQ(ui_->calls().size(), 1u);
        const auto& box = ui_->calls()[0];
        EXPECT_EQ(box.captions, c.captions) << c.edit << c.pdfSetting << c.module;
        EXPECT_EQ(box.text, "Liste drucken?");
        EXPECT_EQ(box.title, "Umsatzliste");
        EXPECT_EQ(box.type, 1);  // the default button
        EXPECT_FALSE(box.canClose);
    }
}

TEST_F(ReportOutputTest, EachButtonRunsItsActionAndTheQuestionComesBack) {
    const std::string report = path("REPORTS/Umsatz.FRX");
    // The window is 8 narrower and 33 lower than the 499x330 main window (491x297). The designer
    // and the browser below expect 491x248 and 492x296, so the three sizes must not be taken for
    // one.
    const std::string preview = "preview " + report + " [FOR preis > 0] Berichts-Vorschau 491x297";
    const std::string exported = path("EXPORT/");
    // The same button number means different things in the variants: 1 previews when editing is
    // allowed and prints otherwise, and 3 is the browser in one and the extended preview in the
    // other. The clause must arrive in the engine's line exactly as given.
    struct Case {
        bool edit;
        bool extended;
        int button;
        std::vector<std::string> log;  // without the main window's frames
    } cases[] = {
        {true, false, 1, {preview}},
        {true,
         false,
         2,
         {"report designer " + report + " 'Berichts-Designer: umsatz' 491x248 ontop"}},
        {true, false, 3, {"browse 'Report: umsatz ,   Alias: ARTIKEL' 492x296 Arial 10 ontop"}},
        {true,
         true,
         4,
         {"preview " + report +
          " [FOR preis > 0] Berichts-Vorschau own noprint"
          " resource"}},
        {false, false, 1, {"print " + report + " [FOR preis > 0]"}},
        {false, false, 2, {preview}},
        {false,
         true,
         3,
         {"preview " + report +
          " [FOR preis > 0] Berichts-Vorschau own noprint"
          " resource"}},
    };
    for (const Case& c : cases) {
        ctx_->globals().canrepedit = c.edit;
        ctx_->session().setVariable("glExtReports", Value::logical(c.extended));
        *ui_ = RecordingUserInterface();
        log_.lines.clear();
        // The chosen button, then 0 to leave the loop. Two boxes are expected below, which proves
        // that the question came back after the action.
        answers({c.button, 0});
        RepoPrint(*ctx_, app_, "umsatz", "Drucken?", "Liste", "FOR preis > 0");
        std::vector<std::string> actions;
        // Frame lines are dropped here because TheMainWindowIsGivenBackAsItWasFound checks them in
        // their full order.
        for (const std::string& line : log_.lines)
            if (!line.starts_with("frame")) actions.push_back(line);
        EXPECT_EQ(actions, c.log) << c.edit << c.extended << c.button;
        EXPECT_EQ(boxes().size(), 2u) << c.button;
        // The extended preview opens `taldorres` in the same session, so afterwards the caller's
        // table must be current again and the resource table closed.
        EXPECT_EQ(ctx_->session().current().alias(), "ARTIKEL");
        EXPECT_FALSE(ctx_->session().area("taldorres"));
        EXPECT_FALSE(std::filesystem::exists(exported + "umsatz.pdf"));
    }
}

TEST_F(ReportOutputTest, PreviewTwiceThenCancelAndEscapeEndTheLoop) {
    // Without editing the buttons are DRUCKEN, VORSCHAU, ABBRUCH, so this previews twice and ends
    // with the third button; the second half of the test ends with 0 instead.
    answers({2, 2, 3});
    RepoPrint(*ctx_, app_, "umsatz", "Drucken?", "Liste");
    int previews = 0;
    for (const std::string& line : log_.lines)
        previews += line.starts_with("preview ");
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(boxes().size(), 3u);

    *ui_ = RecordingUserInterface();
    log_.lines.clear();
    answers({0});
    LabelPrint(*ctx_, app_, "preis", "Etiketten?", "Preise");
    EXPECT_EQ(boxes(), (std::vector<std::vector<std::string>>{{"DRUCKEN", "VORSCHAU", "ABBRUCH"}}));
    // A cancelled question does not touch the main window either, or frame lines would be here.
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(ReportOutputTest, LayoutNamesWithADriveOrWithoutAnExtension) {
    inst_.writeFile("fremd/listen/Monat.frx", "");
    inst_.writeFile("REPORTS/jahr.txt", "");
    // A name without an extension finds the .FRX file, while "jahr.txt" keeps its own extension.
    // The file name matches in any case, the folder does not: "X:\listen\monat" is found and
    // "x:\LISTEN\monat.frx" is not.
    struct Case {
        const char* name;
        std::string path;  // of the layout run, empty: not found
    } cases[] = {
        {"umsatz", path("REPORTS/Umsatz.FRX")},
        {"UMSATZ.frx", path("REPORTS/Umsatz.FRX")},
        {"jahr.txt", path("REPORTS/jahr.txt")},
        {"X:\\listen\\monat", path("fremd/listen/Monat.frx")},
        {"x:\\LISTEN\\monat.frx", ""},  // folders are not found in another case
        {"Q:\\listen\\monat", ""},      // a letter the settings file does not map
    };
    for (const Case& c : cases) {
        *ui_ = RecordingUserInterface();
        log_.lines.clear();
        const bool found = !c.path.empty();
        // The file-not-found box takes an answer of its own.
        if (found)
            answers({2, 0});
        else
            answers({2, answer::kOk, 0});
        RepoPrint(*ctx_, app_, c.name, "Drucken?", "Liste");
        EXPECT_EQ(ui_->texts("message").size(), found ? 0u : 1u) << c.name;
        if (!found) continue;
        ASSERT_EQ(log_.lines.size(), 3u) << c.name;  // frame, preview, frame
        EXPECT_TRUE(log_.lines[1].starts_with("preview " + c.path + " ")) << log_.lines[1];
    }
    // The designer and the extended preview form the name by their own rules.
    ctx_->globals().canrepedit = true;
    *ui_ = RecordingUserInterface();
    log_.lines.clear();
    ReportEdit(*ctx_, app_, "X:\\listen\\monat", "Berichts-Designer: X:\\listen\\monat");
    EXPECT_TRUE(ExtReport(*ctx_, app_, "X:\\listen\\monat", ""));
    // A name of blanks gives false, and `runs` below shows that no preview was started for it.
    EXPECT_FALSE(ExtReport(*ctx_, app_, "  ", ""));
    std::vector<std::string> runs;
    // Cuts each line after the layout's path. "report designer " is 16 characters long, so the
    // search for the next space starts at the path's first character; in a "preview " line it
    // starts 8 characters into the path. This works as long as the test folder's path has no
    // space.
    for (const std::string& line : log_.lines)
        if (!line.starts_with("frame")) runs.push_back(line.substr(0, line.find(' ', 16)));
    EXPECT_EQ(runs, (std::vector<std::string>{
                        "report designer " + path("fremd/listen/Monat.frx"),
                        "preview " + path("fremd/listen/Monat.frx"),
                    }));
}

// Runs preview, designer and browser in one loop with a form open. Each sets a frame of its own
// and must end with the frame found at the start, before the next begins. Only the designer lowers
// the form that is always on top, and it raises it again after the frame is back.
TEST_F(ReportOutputTest, TheMainWindowIsGivenBackAsItWasFound) {
    ctx_->globals().canrepedit = true;
    ASSERT_TRUE(app_.ExecForm("KASSE"));
    // Drops what opening the form may have logged, since the comparison below covers the complete
    // list.
    log_.lines.clear();
    answers({1, 2, 3, 0});
    RepoPrint(*ctx_, app_, "umsatz", "Drucken?", "Liste");
    const std::string found = "frame 499x330 closable menus";
    EXPECT_EQ(log_.lines,
              (std::vector<std::string>{
                  "frame 499x330 maximizable maximised",
                  "preview " + path("REPORTS/Umsatz.FRX") + " [] Berichts-Vorschau 491x297",
                  found,
                  "form not ontop",
                  "frame 499x330 maximizable menus disabled",
                  "report designer " + path("REPORTS/Umsatz.FRX") +
                      " 'Berichts-Designer: umsatz' 491x248 ontop",
                  found,
                  "form ontop",
                  "frame 499x330 maximizable",
                  "browse 'Report: umsatz ,   Alias: ARTIKEL' 492x296 Arial 10 ontop",
                  found,
              }));
}

TEST_F(ReportOutputTest, WithoutATableOrWindowsNothingOpens) {
    ctx_->session().closeAll();
    Show_DBF_For_Report(*ctx_, app_, "umsatz");
    // The text is split after \xF6 because a hex escape takes in every hex digit that follows, and
    // the two letters f would become part of it. "verf\xFCgbar" needs no split, as g is not a hex
    // digit.
    EXPECT_EQ(ui_->texts("status"), std::vector<std::string>{"Keine Tabelle ge\xF6"
                                                             "ffnet."});
    // Neither a browser line nor a frame line: the check for a table comes before the main window
    // is changed.
    EXPECT_TRUE(log_.lines.empty());

    // Without report windows there is no designer, and the layout is left alone.
    app_.setReportWindows(nullptr);
    *ui_ = RecordingUserInterface();
    ReportEdit(*ctx_, app_, "umsatz", "Berichts-Designer: umsatz");
    EXPECT_EQ(ui_->texts("status"),
              std::vector<std::string>{"Der Berichts-Designer ist nicht verf\xFCgbar."});
    // Without the engine the output is not available.
    app_.setLayoutEngine(nullptr);
    *ui_ = RecordingUserInterface();
    EXPECT_FALSE(app_.DoReport("umsatz", false));
    EXPECT_FALSE(ExtReport(*ctx_, app_, "umsatz", ""));
    // The text appears twice, once from DoReport and once from ExtReport.
    EXPECT_EQ(ui_->texts("status"),
              (std::vector<std::string>{"Berichtsausgabe ist nicht verf\xFCgbar.",
                                        "Berichtsausgabe ist nicht verf\xFCgbar."}));
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(ReportOutputTest, ALayoutIsCompactedOnlyAfterTheDesignerSavedAChange) {
    const std::string layout = path("REPORTS/liste.frx");
    // Makes three records and marks the second as deleted. A packed layout thus has 2 records and
    // an untouched one 3, which is how the cases below tell them apart.
    const auto makeLayout = [&] {
        samples::writeTable(layout, "objtype N(2), expr C(40)",
                            {{{"objtype", Value::numeric(1)}},
                             {{"objtype", Value::numeric(8)}, {"expr", Value::character("alt")}},
                             {{"objtype", Value::numeric(8)}}},
                            {});
        xbase::Session s;
        s.use(layout);
        s.current().goTo(2);
        s.current().deleteRecord();
    };
    // The count includes records marked as deleted; they disappear from it only through packing.
    const auto records = [&] {
        xbase::Session s;
        s.use(layout);
        return s.current().table().recordCount();
    };
    // Plays a user who saves: a separate session changes record 3 of the file, which gives it a
    // new modification time. The session ends with the function, so it does not stand in the way
    // of the exclusive opening that follows.
    const auto save = [](const DesignerWindow& w) {
        xbase::Session s;
        s.use(w.path);
        s.current().goTo(3);
        s.current().replace("expr", Value::character("neu"));
    };
    struct Case {
        const char* what;
        std::function<void(const DesignerWindow&)> designer;
        std::uint32_t records;
    } cases[] = {
        {"saved", save, 2},
        {"closed without saving", nullptr, 3},
    };
    for (const Case& c : cases) {
        // Needed for each row, because the packed layout of the first has no third record left and
        // its count would no longer show whether the second was packed.
        makeLayout();
        reportWindows_.designerSaves = c.designer;
        ReportEdit(*ctx_, app_, "liste", "Berichts-Designer: liste");
        EXPECT_EQ(records(), c.records) << c.what;
    }

    // A new layout made by the designer is not compacted; a locked one is reported.
    std::filesystem::remove(layout);
    // The file does not exist when the designer opens, so there is no earlier modification time to
    // compare, and the record marked as deleted stays.
    reportWindows_.designerSaves = [&](const DesignerWindow&) { makeLayout(); };
    ReportEdit(*ctx_, app_, "liste", "Berichts-Designer: liste");
    EXPECT_EQ(records(), 3u);

    // A second session keeps the layout open, so it cannot be opened exclusively for packing. Zero
    // retry time on both sides makes the attempt fail at once instead of waiting. The three
    // records left by the step before are the starting point.
    xbase::Session other;
    reportWindows_.designerSaves = save;
    other.settings().retry = std::chrono::milliseconds(0);
    ctx_->session().settings().retry = std::chrono::milliseconds(0);
    other.use(layout);
    ReportEdit(*ctx_, app_, "liste", "Berichts-Designer: liste");
    other.closeAll();
    // The user's change is kept and just the packing is left out, with one error going to the
    // handler.
    EXPECT_EQ(records(), 3u);
    EXPECT_EQ(reported_.size(), 1u);

    // The label designer likewise, on the label folder, in its own window.
    ctx_->globals().canrepedit = true;
    const std::string label = path("LABELS/regal.lbx");
    samples::writeTable(label, "objtype N(2)", {{{"objtype", Value::numeric(1)}}, {}}, {});
    {
        xbase::Session s;
        s.use(label);
        s.current().goTo(2);
        s.current().deleteRecord();
    }
    log_.lines.clear();
    reportWindows_.designerSaves = [](const DesignerWindow& w) {
        xbase::Session s;
        s.use(w.path);
        s.current().goTo(1);
        s.current().replace("objtype", Value::numeric(2));
    };
    answers({2, 0});
    LabelPrint(*ctx_, app_, "regal", "Etiketten?", "Regal");
    EXPECT_EQ(log_.lines[1], "label designer " + label + " 'Etiketten-Designer: " +
                                 path("LABELS/regal") + "' 765x412 ontop");
    xbase::Session s;
    s.use(label);
    EXPECT_EQ(s.current().table().recordCount(), 1u);
}

TEST_F(ReportOutputTest, LabelPrintSetsDidprintoutOnlyForAPrintStarted) {
    // What counts is the button, not the engine call: with editing allowed DRUCKEN opens a preview
    // and still sets the variable, while VORSCHAU leaves it false. A layout that is not found
    // counts as no print. Declared rows set the variable to false anew, so the true of one row
    // cannot pass for the result of the next.
    struct Case {
        bool edit;
        bool declared;
        const char* name;
        int button;
        const char* action;  // start of the engine's log line
        bool printed;        // didprintout afterwards
    } cases[] = {
        {false, false, "preis", 1, "print ", false},  {false, true, "preis", 1, "print ", true},
        {false, true, "preis", 2, "preview ", false}, {true, true, "preis", 1, "preview ", true},
        {false, true, "fehlt", 1, nullptr, false},
    };
    for (const Case& c : cases) {
        ctx_->globals().canrepedit = c.edit;
        // Declared from the first declared case on; the undeclared case comes first.
        if (c.declared) ctx_->session().setVariable("didprintout", Value::logical(false));
        log_.lines.clear();
        *ui_ = RecordingUserInterface();
        if (c.action)
            answers({c.button, 0});
        else
            answers({c.button, answer::kOk, 0});  // and the file-not-found box
        LabelPrint(*ctx_, app_, c.name, "Etiketten?", "Preise", "NEXT 24");
        std::string action;
        for (const std::string& line : log_.lines)
            if (line.starts_with("print") || line.starts_with("preview")) action = line;
        if (c.action) {
            EXPECT_TRUE(action.starts_with(c.action + path("LABELS/preis.lbx") + " [NEXT 24]"))
                << action;
        } else {
            EXPECT_TRUE(action.empty()) << action;
        }
        // Null when the variable is not declared. LabelPrint must not create it for a caller who
        // did not declare it.
        const Value* v = ctx_->session().variable("didprintout");
        if (!c.declared) {
            EXPECT_FALSE(v);
            continue;
        }
        ASSERT_TRUE(v);
        // The type is tested first, so a value of another type counts as not printed.
        EXPECT_EQ(v->isLogical() && v->logical(), c.printed) << c.name << c.button;
    }
    // The browser of a label shows the current table in its own window.
    ctx_->globals().canrepedit = true;
    log_.lines.clear();
    answers({3, 0});
    LabelPrint(*ctx_, app_, "preis", "Etiketten?", "Preise");
    // 765x486 is the fixed size of the label windows; the report browser in the same main window
    // gets 492x296.
    EXPECT_EQ(log_.lines[1], "browse 'Label: preis ,   Alias: ARTIKEL' 765x486 Arial 10 ontop");
}

TEST_F(ReportOutputTest, ExtendedPreviewFailuresAndMissingFiles) {
    EXPECT_FALSE(ExtReport(*ctx_, app_, "fehlt", ""));
    EXPECT_EQ(ui_->texts("message"),
              std::vector<std::string>{"File \"" + path("REPORTS/fehlt.frx") + "\" not found."});
    // Stays set to the end of the test, so the engine fails for ExtReport and again for DoReport
    // below.
    engine_.failure = xbase::Error(12, "Variable 'PREIS2' nicht gefunden.");
    *ui_ = RecordingUserInterface();
    EXPECT_FALSE(ExtReport(*ctx_, app_, "umsatz", "ALL"));
    EXPECT_EQ(ui_->texts("status"),
              std::vector<std::string>{"Fehler 12 im Report " + path("REPORTS/Umsatz.FRX") +
                                       "\r\nVariable 'PREIS2' nicht gefunden."});
    // The clean-up must also run when the engine throws: the resource table is closed and the
    // caller's table is current again.
    EXPECT_FALSE(ctx_->session().area("taldorres"));
    EXPECT_EQ(ctx_->session().current().alias(), "ARTIKEL");
    // DoReport shows the engine's error as a waiting message unless silent.
    *ui_ = RecordingUserInterface();
    EXPECT_FALSE(app_.DoReport("umsatz", true));
    EXPECT_EQ(ui_->texts("status"),
              std::vector<std::string>{"Fehler 12 im Report " + path("REPORTS/Umsatz.FRX") +
                                       "\r\nVariable 'PREIS2' nicht gefunden."});
}

// The resource table's memo file: block size (big-endian at offset 6) and header.
int memoBlockSize(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    // Zeroed, so a missing or too short file gives 0 and fails the comparison with 64.
    char header[8] = {};
    in.read(header, 8);
    // The bytes 0x00 and 0x40 give 0 * 256 + 64 = 64. The casts keep a byte above 127 from turning
    // negative where char is signed.
    return (static_cast<unsigned char>(header[6]) << 8) | static_cast<unsigned char>(header[7]);
}

TEST_F(ReportOutputTest, TheResourceTableIsMadeAnewWhenMissingOrDamaged) {
    const std::string table = path("SYS/taldorres.dbf");
    const std::string memo = path("SYS/taldorres.fpt");
    xbase::Session& s = ctx_->session();
    // Puts one record into the resource table as a mark: it survives when the table is kept and is
    // gone when the table is made anew. Selecting ARTIKEL again restores the current table that
    // the preview works on.
    const auto addRecord = [&] {
        s.select("taldorres");
        s.current().append(
            {{"type", Value::character("PREVIEW")}, {"data", Value::character("Zoom 100")}});
        s.select("artikel");
    };
    // Reads the file through a session of its own, since the context's session has closed the
    // table by then.
    const auto recordCount = [&] {
        xbase::Session other;
        other.use(table);
        return other.current().table().recordCount();
    };

    Open_Resource(*ctx_);
    ASSERT_TRUE(s.area("taldorres"));
    // Open_Resource leaves its table in use but does not make it the current one.
    EXPECT_EQ(s.current().alias(), "ARTIKEL");
    EXPECT_EQ(memoBlockSize(memo), 64);
    // Fields that the table format adds for itself are skipped in the loop, so the text lists only
    // the declared ones.
    const auto& fields = s.area("taldorres")->structure().fields;
    std::string layout;
    for (const auto& f : fields)
        if (!f.system()) layout += f.name + " " + f.type + std::to_string(f.length) + ",";
    EXPECT_EQ(layout, "TYPE C12,ID C12,NAME M4,READONLY L1,CKVAL N6,DATA M4,UPDATED D8,");
    addRecord();

    // A count of 1 means the table was kept with its mark, 0 that it was replaced. Only the file
    // that is not a table is reported; a lost memo file or a missing table is made good without a
    // message.
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::uint32_t records;  // afterwards
        bool reported;
    } cases[] = {
        {"sound", [] {}, 1, false},
        {"memo deleted", [&] { std::filesystem::remove(memo); }, 0, false},
        {"not a table", [&] { inst_.writeFile("SYS/taldorres.dbf", "kaputt"); }, 0, true},
        {"table deleted", [&] { std::filesystem::remove(table); }, 0, false},
    };
    for (const Case& c : cases) {
        Open_Resource(*ctx_);
        // A row that replaced the table leaves it empty, so the mark is added again; without it, 0
        // records would prove nothing in the next row.
        if (s.area("taldorres")->table().recordCount() == 0) addRecord();
        // The table is closed before the damage, so that the preview has to open the files again
        // and meets their new state.
        s.close("taldorres");
        c.damage();
        *ui_ = RecordingUserInterface();
        // The next extended preview runs with the table (made anew) in use.
        log_.lines.clear();
        EXPECT_TRUE(ExtReport(*ctx_, app_, "umsatz", ""));
        EXPECT_TRUE(log_.lines.back().ends_with(" resource")) << c.what;
        EXPECT_EQ(recordCount(), c.records) << c.what;
        EXPECT_EQ(memoBlockSize(memo), 64) << c.what;
        const auto status = ui_->texts("status");
        EXPECT_EQ(status.size(), c.reported ? 1u : 0u) << c.what;
        if (c.reported) {
            EXPECT_TRUE(status[0].starts_with("Error 15 at Line 0 of procedure OPEN_RESOURCE:\r\n"))
                << status[0];
        }
    }
    // An independent reader sees the table's structure.
    const std::string check = "/usr/bin/python3 -c \"import dbf; t = dbf.Table('" + table +
                              "'); t.open(); print(t.field_names, chr(t.field_info('name')[0]))\"";
    // Reads the table that the last row made anew. Needs /usr/bin/python3 with the dbf module:
    // popen succeeds as soon as the shell starts, so a missing module does not show here but as
    // empty output in the comparison below.
    FILE* p = ::popen(check.c_str(), "r");
    ASSERT_TRUE(p);
    char out[512] = {};
    // Reads at most 511 bytes, and the comparison uses the count returned, so the result does not
    // depend on a terminating zero.
    const std::size_t n = std::fread(out, 1, sizeof out - 1, p);
    ::pclose(p);
    EXPECT_EQ(std::string(out, n),
              "['type', 'id', 'name', 'readonly', 'ckval', 'data', 'updated'] M\n");
}

}  // namespace
}  // namespace portiva
