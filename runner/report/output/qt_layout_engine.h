// The runner's layout hook (runner/core/layout_engine.h) on the report engine of runner/report.
//
// A run goes over the session's current work area with the caller's filter clause:
// - print: the printer choice (printer_choice.h), then the pages straight to that printer, the
//   job titled with the layout's file name; nothing when the choice was cancelled;
// - preview: the pages into a list, then the preview window (report_preview.h) with them; its
//   print button asks for the printer and runs the layout again from the record where the
//   preview's run began, so a clause that moves on (REST, NEXT n) prints what was shown;
// - PDF: the pages into the file, with title and subject in its metadata.
// Problems of single objects (an expression that fails, a missing picture) do not stop a run:
// each goes as a line to the main window's output. Errors of the table or the output are
// thrown to the caller (the application object shows them).
//
// Without a display no one can close a preview: then the preview is not shown, and a line in
// the output says how many pages it had. Texts of the runner (titles, subjects) are Windows-1252
// and converted here. Borrows the session and the UI port; GUI thread only.
#pragma once

#include <QPointer>
#include <functional>

#include "runner/core/layout_engine.h"
#include "runner/report/output/printer_choice.h"
#include "runner/report/output/report_preview.h"
#include "runner/report/record_position.h"
#include "runner/report/report_run.h"
#include "runner/util/user_interface_port.h"
#include "xbase/session/session.h"

namespace portiva::report {

class QtLayoutEngine : public LayoutEngine {
  public:
    QtLayoutEngine(xbase::Session& session, UserInterfacePort& ui, QWidget* mainWindow,
                   PrinterChoice choice = choosePrinter);

    void print(const LayoutRun& run) override;
    void preview(const LayoutRun& run, const PreviewWindow& window) override;
    void writePdf(const LayoutRun& run, const PdfDocument& document) override;

    // Whether previews are shown (default: when there is a display).
    void setInteractive(bool interactive) { interactive_ = interactive; }
    // Called with each preview once it is shown, inside its modal loop (a caller that drives
    // it, such as a test).
    std::function<void(ReportPreview& preview)> previewShown;

  private:
    RunOptions setupFor(const LayoutRun& run) const;
    void showPreview(const std::function<RunResult(PageSink&)>& run, const PreviewWindow& window,
                     const RecordPosition& start, QWidget* parent = nullptr);

    xbase::Session& session_;
    UserInterfacePort& ui_;
    QPointer<QWidget> main_;
    PrinterChoice choice_;
    bool interactive_;
};

}  // namespace portiva::report
