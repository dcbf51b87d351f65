// Report and label output dispatch: the question that ends every list and label run of the
// merchandise modules (print, preview, edit the layout, look at the data, write a PDF file),
// asked with an answer box until the user cancels, and the operations behind its buttons.
//
// `RepoPrint` offers, by the settings, four variants of buttons:
//   editing allowed (`canrepedit`), PDF or extended preview offered:
//       DRUCKEN, REP-EDIT, BROWSER, ERWEITERT or PDF, ABBRUCH   (letters D, E, B, X or A)
//   editing allowed only:            DRUCKEN, REP-EDIT, BROWSER, ABBRUCH      (D, E, B)
//   PDF or extended preview only:    DRUCKEN, VORSCHAU, ERWEITERT or PDF, ABBRUCH (P, V, X or A)
//   neither:                         DRUCKEN, VORSCHAU, ABBRUCH              (P, V)
// The extended preview is offered when the caller declared `glExtReports` true; PDF when it is
// not, [OPTIONS] PDF_Reports = "1" and the PDF module "pdfwrite.so" lies in the program
// folder. D and V preview (printing from the preview), P prints after the printer dialog, E
// opens the report designer, B the browser of the current table, A writes the PDF file
// through the module, X the extended preview (errors ignored). ABBRUCH or Escape ends the loop.
// `LabelPrint` asks likewise with DRUCKEN, LAB-EDIT, BROWSER, ABBRUCH (editing allowed) or
// DRUCKEN, VORSCHAU, ABBRUCH; a label print started with DRUCKEN sets the caller's
// `didprintout` (when declared) to true.
//
// A designer opened by `ReportEdit` or LAB-EDIT may change the layout: when the file existed
// and its modification time changed, the layout table is opened exclusively and packed (the
// records marked as deleted removed); a failure to do so goes to the error handler. Every
// operation leaves the main window as it found it (report_frame.h). The records are those of
// the caller's current table; the filter clause is handed to the engine unchanged.
//
// `Open_Resource` keeps the resource table `taldorres` (SYSTEM folder, memo blocks of 64 bytes)
// in use for the extended preview: a table without its memo file is deleted, one that cannot
// be opened is reported in the status window and deleted, a missing one is created.
//
// Everything reaches the user through the UI port and the application object's windows;
// nothing here knows Qt. Used by the runner's one thread.
#pragma once

#include <string>

namespace portiva {

class RunnerContext;
class cApplication;

void RepoPrint(RunnerContext& ctx, cApplication& app, const std::string& name,
               const std::string& message, const std::string& title,
               const std::string& clause = {});
void LabelPrint(RunnerContext& ctx, cApplication& app, const std::string& name,
                const std::string& message, const std::string& title,
                const std::string& clause = {});
void ReportEdit(RunnerContext& ctx, cApplication& app, const std::string& name,
                const std::string& title);
void Show_DBF_For_Report(RunnerContext& ctx, cApplication& app, const std::string& name);
void PDF_Report(RunnerContext& ctx, cApplication& app, const std::string& name,
                const std::string& message, const std::string& title, const std::string& clause);
bool ExtReport(RunnerContext& ctx, cApplication& app, const std::string& name,
               const std::string& clause);
void Open_Resource(RunnerContext& ctx);

// The PDF module in the program folder (any case); empty when there is none.
std::string pdfModuleFile(const RunnerContext& ctx);

// Sizes of the label windows.
inline constexpr int kLabelWindowWidth = 765;
inline constexpr int kLabelDesignerHeight = 412;
inline constexpr int kLabelBrowserHeight = 486;

}  // namespace portiva
