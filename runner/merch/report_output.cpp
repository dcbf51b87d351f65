/*
 * Runs the output dialogs for reports and labels and carries out the button chosen. `RepoPrint`
 * and `LabelPrint` ask again after each action until ABBRUCH or Escape; the button becomes a
 * letter, and the letter leads to the application's print and preview calls, the designer, a
 * browser of the current table, the PDF module or the extended preview. The designer path compares
 * the layout file's modification time before and after, and packs the file when it differs.
 * `ExtReport` opens the resource table through `Open_Resource` before the preview and closes it
 * afterwards.
 */
#include "runner/merch/report_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "runner/core/application.h"
#include "runner/core/directory_tree.h"
#include "runner/core/layout_path.h"
#include "runner/core/module_loader.h"
#include "runner/core/pdf_module.h"
#include "runner/core/report_frame.h"
#include "runner/core/runner_context.h"
#include "runner/core/runner_error.h"
#include "runner/util/byte_text.h"
#include "xbase/session/session.h"

namespace portiva {

namespace {

using xbase::Value;

constexpr const char* kResourceTable = "taldorres";

// The letter at index i belongs to button i + 1. ABBRUCH has no letter and must be the last
// caption, so that its number lies beyond the end of `letters`.
struct Choice {
    std::vector<std::string> captions;
    std::string letters;  // one per button before ABBRUCH
};

// A variable that is not declared or holds another type counts as false.
bool declaredTrue(RunnerContext& ctx, const char* name) {
    const Value* v = ctx.session().variable(name);
    return v && v->isLogical() && v->logical();
}

// Leaves an undeclared variable undeclared, so only programs that have the variable see the value.
void setIfDeclared(RunnerContext& ctx, const char* name, Value value) {
    if (ctx.session().variable(name)) ctx.session().setVariable(name, std::move(value));
}

bool fileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// The modification time in nanoseconds; nothing when the file does not exist.
std::optional<long long> modificationTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    // Full nanoseconds, since two saves within the same second would not differ in `tv_sec`.
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// The extended preview takes precedence over PDF, so at most one extra button appears. PDF needs
// the setting to be exactly "1" and the module file to be present. With edit rights and PDF the
// letters are "DEBA": button 4 gives 'A', and button 5, ABBRUCH, gives nothing.
Choice reportChoice(RunnerContext& ctx) {
    const bool extended = declaredTrue(ctx, "glExtReports");
    const bool pdf = !extended && ctx.ini().Get_IniVal("OPTIONS", "PDF_Reports", "0") == "1" &&
                     !pdfModuleFile(ctx).empty();
    Choice c = ctx.globals().canrepedit ? Choice{{"DRUCKEN", "REP-EDIT", "BROWSER"}, "DEB"}
                                        : Choice{{"DRUCKEN", "VORSCHAU"}, "PV"};
    if (extended || pdf) {
        c.captions.push_back(extended ? "ERWEITERT" : "PDF");
        c.letters += extended ? 'X' : 'A';
    }
    c.captions.push_back("ABBRUCH");
    return c;
}

// The letter of the button chosen; nothing for ABBRUCH and Escape.
std::optional<char> ask(RunnerContext& ctx, const std::string& message, const std::string& title,
                        const Choice& choice) {
    const int button = ctx.ui().answerBox(message, title, choice.captions, 1, false);
    if (button < 1 || button > static_cast<int>(choice.letters.size())) return std::nullopt;
    return choice.letters[static_cast<std::size_t>(button - 1)];
}

// Packs the layout table after its designer changed it; a failure goes to the error handler
// (the changes the designer saved stay).
void compact(RunnerContext& ctx, const std::string& path) {
    // Packing rewrites the table, hence exclusive access; if another user holds the file, the open
    // fails and ends in the error handler. Only engine errors are caught, and other exceptions go
    // on to the caller.
    try {
        xbase::Session& s = ctx.session();
        auto table =
            xbase::Table::open(s.fileSystem(), path, xbase::Access::Exclusive, s.settings());
        table->pack();
    } catch (const xbase::Error& e) {
        ctx.reportError(e);
    }
}

// Opens the designer on the layout file and compacts the file when the designer changed it.
void editLayout(RunnerContext& ctx, cApplication& app, const DesignerWindow& window) {
    ReportWindows* windows = app.reportWindows();
    if (!windows) {
        ctx.ui().statusMessage(window.kind == LayoutKind::Label
                                   ? "Der Etiketten-Designer ist nicht verf\xFCgbar."
                                   : "Der Berichts-Designer ist nicht verf\xFCgbar.",
                               0);
        return;
    }
    // Must be read before the designer opens. If the file does not exist yet, `before` is empty
    // and a newly created layout is not packed.
    const std::optional<long long> before = modificationTime(window.path);
    bool opened = false;
    {
        // The inner block ends the frame before the file is opened exclusively for packing.
        ReportFrame frame(windows, ReportFrame::Use::Designer, app.activeForm());
        opened = windows->openDesigner(window);
    }
    // Any difference in time counts as a change, an older time included.
    if (opened && before && modificationTime(window.path) != before) compact(ctx, window.path);
}

// An empty result means that no table is open in the current work area; `browse` relies on this.
std::string currentAlias(RunnerContext& ctx) {
    xbase::Session& s = ctx.session();
    const xbase::WorkArea* area = s.area(s.currentNumber());
    return area ? area->alias() : std::string();
}

// The browser of the current table; without one there is nothing to show.
void browse(RunnerContext& ctx, cApplication& app, const std::string& title, FormSize size) {
    ReportWindows* windows = app.reportWindows();
    if (!windows) return;
    if (currentAlias(ctx).empty()) {
        ctx.ui().statusMessage(
            "Keine Tabelle ge\xF6"
            "ffnet.",
            0);
        return;
    }
    ReportFrame frame(windows, ReportFrame::Use::Output);
    windows->browseTable(BrowseWindow{title, size});
}

std::string reportFile(const RunnerContext& ctx, const std::string& name) {
    // A name with a folder of its own (a backslash in it) is used as it is.
    const std::string folder =
        name.find('\\') == std::string::npos ? ctx.globals().repdir : std::string();
    return layoutFile(ctx, name, folder, ".frx", AppendExtension::UnlessNameHoldsIt);
}

// The test makes the call harmless when the table is not open, as on the first use in
// `Open_Resource`.
void closeResourceTable(xbase::Session& s) {
    if (s.area(kResourceTable)) s.close(kResourceTable);
}

}  // namespace

// An empty result means there is no module. `reportChoice` uses it to decide about the PDF button,
// and `PDF_Report` to find the file to run.
std::string pdfModuleFile(const RunnerContext& ctx) {
    return findModule({ctx.globals().progdir}, kPdfModuleFile).value_or(std::string());
}

void RepoPrint(RunnerContext& ctx, cApplication& app, const std::string& name,
               const std::string& message, const std::string& title, const std::string& clause) {
    // Built once before the loop, so the buttons stay the same for the whole dialog even if an
    // action changes the settings behind them.
    const Choice choice = reportChoice(ctx);
    // The engine has one output mode outside the extended preview; nothing to switch here.
    while (const std::optional<char> letter = ask(ctx, message, title, choice)) {
        switch (*letter) {
            // DRUCKEN carries 'D' beside REP-EDIT and 'P' beside VORSCHAU. Only 'P' passes true,
            // so 'D' makes the same call as 'V'.
            case 'D':
            case 'V':
                app.DoReport(name, false, clause);
                break;
            case 'P':
                app.DoReport(name, true, clause);
                break;
            case 'E':
                ReportEdit(ctx, app, name, "Berichts-Designer: " + name);
                break;
            case 'B':
                Show_DBF_For_Report(ctx, app, name);
                break;
            case 'A':
                PDF_Report(ctx, app, name, message, title, clause);
                break;
            case 'X':
                try {
                    (void)ExtReport(ctx, app, name, clause);
                } catch (const std::exception&) {
                    // Errors of the extended preview are ignored here; it shows its own.
                }
                break;
        }
    }
}

void LabelPrint(RunnerContext& ctx, cApplication& app, const std::string& name,
                const std::string& message, const std::string& title, const std::string& clause) {
    const bool edit = ctx.globals().canrepedit;
    const Choice choice = edit ? Choice{{"DRUCKEN", "LAB-EDIT", "BROWSER", "ABBRUCH"}, "DEB"}
                               : Choice{{"DRUCKEN", "VORSCHAU", "ABBRUCH"}, "PV"};
    while (const std::optional<char> letter = ask(ctx, message, title, choice)) {
        switch (*letter) {
            // 'D' and 'P' both record the output in `didprintout`, if the program declares it; 'V'
            // never does, although its call has the same arguments as the one for 'D'.
            case 'D':
            case 'P':
                // Only a print that was started counts; a missing layout starts none.
                if (app.DoLabel(name, *letter == 'P', clause)) {
                    setIfDeclared(ctx, "didprintout", Value::logical(true));
                }
                break;
            case 'V':
                app.DoLabel(name, false, clause);
                break;
            case 'E': {
                const std::string trimmed = trim(name);
                // This path is only shown in the window title: a name with a drive is mapped, any
                // other gets the label folder in front. The file that is opened is resolved
                // separately by `layoutFile`.
                const std::string path = hasDrive(trimmed) ? ctx.drives().map().mapPath(trimmed)
                                                           : ctx.globals().labdir + trimmed;
                editLayout(ctx, app,
                           DesignerWindow{layoutFile(ctx, trimmed, ctx.globals().labdir, ".lbx",
                                                     AppendExtension::WhenNameHasNoPeriod),
                                          LayoutKind::Label, "Etiketten-Designer: " + path,
                                          FormSize{kLabelWindowWidth, kLabelDesignerHeight}, true});
                break;
            }
            case 'B':
                browse(ctx, app, "Label: " + name + " ,   Alias: " + currentAlias(ctx),
                       FormSize{kLabelWindowWidth, kLabelBrowserHeight});
                break;
        }
    }
}

void ReportEdit(RunnerContext& ctx, cApplication& app, const std::string& name,
                const std::string& title) {
    // The designer window follows the main window: 1024 by 768 gives 1016 by 686.
    const FormSize main = app.windows().mainWindowSize();
    editLayout(ctx, app,
               DesignerWindow{reportFile(ctx, trim(name)), LayoutKind::Report, title,
                              FormSize{main.width - 8, main.height - 82}, true});
}

void Show_DBF_For_Report(RunnerContext& ctx, cApplication& app, const std::string& name) {
    // The browser window is larger than the designer's: a main window of 1024 by 768 gives 1017 by
    // 734.
    const FormSize main = app.windows().mainWindowSize();
    browse(ctx, app, "Report: " + name + " ,   Alias: " + currentAlias(ctx),
           FormSize{main.width - 7, main.height - 34});
}

void PDF_Report(RunnerContext& ctx, cApplication& app, const std::string& name,
                const std::string& message, const std::string& title, const std::string& clause) {
    (void)app;
    // The module is looked up again at the time of the call, so if it has disappeared since the
    // buttons were built, nothing happens.
    const std::string module = pdfModuleFile(ctx);
    if (module.empty()) return;
    try {
        runPdfModule(module, reportFile(ctx, trim(name)), message, title, clause);
    } catch (const std::exception&) {
        // Errors of the PDF module are ignored, as the output dispatch is told to.
    }
}

// True only when the preview ran through without an exception. A blank name, a name that cannot be
// resolved and a missing file return before the variable is set and the resource table opened, so
// these exits have nothing to undo. Exceptions from `Open_Resource` are not caught here and reach
// the caller.
bool ExtReport(RunnerContext& ctx, cApplication& app, const std::string& name,
               const std::string& clause) {
    const std::string trimmed = trim(name);
    if (trimmed.empty()) return false;
    const RunnerGlobals& g = ctx.globals();
    std::string path;
    try {
        path = layoutFile(ctx, trimmed, g.repdir, ".frx", AppendExtension::WhenNameHasNoPeriod);
    } catch (const std::exception&) {
        ctx.ui().statusMessage("Naming Error:<" + g.repdir + trimmed + ">", 0);
        return false;
    }
    if (!fileExists(path)) {
        app.FileNotFoundMsgBox(path);
        return false;
    }
    ctx.session().setVariable("_prevtit_", Value::character(kReportPreviewTitle));
    Open_Resource(ctx);
    bool ran = false;
    if (LayoutEngine* engine = app.layoutEngine()) {
        try {
            engine->preview(LayoutRun{path, LayoutKind::Report, clause},
                            PreviewWindow{kReportPreviewTitle, std::nullopt, false});
            ran = true;
        } catch (const std::exception& e) {
            const ErrorReport r = reportOf(e, "EXTREPORT");
            ctx.ui().statusMessage(
                "Fehler " + std::to_string(r.number) + " im Report " + path + "\r\n" + r.message,
                0);
        }
    } else {
        ctx.ui().statusMessage("Berichtsausgabe ist nicht verf\xFCgbar.", 0);
    }
    // Also reached after a failed preview or without an engine, since both end in a message rather
    // than an exit; the resource table is therefore not left open.
    closeResourceTable(ctx.session());
    return ran;
}

// Leaves the resource table open for shared use under its alias, with the caller's work area
// selected again. An existing table is first tested by opening it; a table that lacks its memo
// file or fails the test is deleted and replaced by an empty one, so its former contents are lost.
// The order matters: damaged files must be gone before the check that decides about creating new
// ones.
void Open_Resource(RunnerContext& ctx) {
    xbase::Session& s = ctx.session();
    const int remembered = s.currentNumber();
    closeResourceTable(s);
    const std::string& sys = ctx.globals().sysdir;
    const std::string table = findNoCase(sys, std::string(kResourceTable) + ".dbf");
    const std::string memo = findNoCase(sys, std::string(kResourceTable) + ".fpt");
    std::error_code ignored;  // a file that cannot be removed fails the open below instead
    // The fields `name` and `data` keep their contents in the memo file, so a table without it is
    // of no use and is removed to be created anew.
    if (!fileExists(memo)) std::filesystem::remove(table, ignored);
    if (fileExists(table)) {
        try {
            // A trial only: the table is closed at once, because a failure has to show while both
            // files can still be deleted and rebuilt.
            s.use(table, kResourceTable, xbase::Access::Shared);
            s.close(kResourceTable);
        } catch (const std::exception& e) {
            const ErrorReport r = reportOf(e, "OPEN_RESOURCE");
            ctx.ui().statusMessage("Error " + std::to_string(r.number) + " at Line " +
                                       std::to_string(r.line) + " of procedure " + r.procedure +
                                       ":\r\n" + r.message,
                                   0);
            // Both files go, so that the existence check below leads to a new table instead of
            // opening the damaged one again.
            std::filesystem::remove(table, ignored);
            std::filesystem::remove(memo, ignored);
        }
    }
    if (!fileExists(table)) {
        std::filesystem::remove(memo, ignored);  // a memo file left without its table
        xbase::CreateOptions options;
        options.memoBlockSize = 64;
        xbase::Table::create(s.fileSystem(), sys + kResourceTable + ".dbf",
                             {{"type", 'C', 12},
                              {"id", 'C', 12},
                              {"name", 'M', 4},
                              {"readonly", 'L', 1},
                              {"ckval", 'N', 6, 0},
                              {"data", 'M', 4},
                              {"updated", 'D', 8}},
                             options);
    }
    // The name is looked up again because `table` was determined before the file may have been
    // created.
    s.use(findNoCase(sys, std::string(kResourceTable) + ".dbf"), kResourceTable,
          xbase::Access::Shared);
    // Gives the caller back its current table, on which the report is about to run.
    s.select(remembered);
}

}  // namespace portiva
