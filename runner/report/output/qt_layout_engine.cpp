/*
 * Runs layouts over the session's current table and sends the pages to a printer, a PDF file or a
 * page list in memory. Printing, previewing and PDF writing take their options from setupFor,
 * which routes problem lines to the output window, and hand them to runLayoutFile. A preview
 * finishes its run before a window opens; its print button repeats that run into a printer sink
 * from the saved record position.
 */
#include "runner/report/output/qt_layout_engine.h"

#include <QPrinter>
#include <QTimer>

#include "runner/report/output/page_list_document.h"
#include "runner/report/page_sink.h"
#include "runner/report/record_position.h"
#include "runner/report/report_run.h"
#include "runner/ui/qt_text.h"
#include "xbase/base/error.h"

namespace portiva::report {

namespace {

std::string utf8(const std::string& cp1252) {
    return toQt(cp1252).toStdString();
}

std::string fileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

QtLayoutEngine::QtLayoutEngine(xbase::Session& session, UserInterfacePort& ui, QWidget* mainWindow,
                               PrinterChoice choice)
    : session_(session),
      ui_(ui),
      main_(mainWindow),
      choice_(std::move(choice)),
      interactive_(!headlessPlatform()) {}

// The title starts as the layout's file name, so "reports/umsatz.frx" gives "umsatz.frx"; writePdf
// replaces it. The problem callback holds this engine, so the options must not outlive it.
RunOptions QtLayoutEngine::setupFor(const LayoutRun& run) const {
    RunOptions options;
    options.clause = run.clause;
    options.title = utf8(fileName(run.path));
    options.problem = [this](const std::string& line) { ui_.writeLine(line); };
    return options;
}

void QtLayoutEngine::print(const LayoutRun& run) {
    QPrinter printer(QPrinter::HighResolution);
    // A cancelled choice returns before a sink exists, so the layout is not run.
    if (!choice_(printer, main_)) return;
    PrinterSink sink(printer);
    runLayoutFile(run.path, session_, sink, setupFor(run));
}

void QtLayoutEngine::preview(const LayoutRun& run, const PreviewWindow& window) {
    // Must be taken before the run, which moves the record pointer.
    const RecordPosition start(session_);
    const RunOptions options = setupFor(run);
    showPreview([&](PageSink& sink) { return runLayoutFile(run.path, session_, sink, options); },
                window, start);
}

void QtLayoutEngine::showPreview(const std::function<RunResult(PageSink&)>& run,
                                 const PreviewWindow& window, const RecordPosition& start,
                                 QWidget* parent) {
    // The layout runs even when no window will open, because the line written instead needs the
    // page count.
    PageListSink pages;
    const RunResult result = run(pages);
    if (!interactive_) {
        ui_.writeLine(window.title + ": " + std::to_string(result.pages) +
                      " Seite(n), ohne Bildschirm nicht angezeigt.");
        return;
    }
    PageListDocument document(pages);
    PreviewOptions options;
    options.title = toQt(window.title);
    if (window.size) options.size = QSize(window.size->width, window.size->height);
    options.printButton = window.printButton;
    // Printing runs the layout once more from where the preview's run began, so a clause that
    // moves on (REST, NEXT n) prints the records shown; the pointer ends where it ended.
    options.print = [this, &run, &start](QWidget* printParent) {
        QPrinter printer(QPrinter::HighResolution);
        if (!choice_(printer, printParent)) return;
        try {
            start.restore();
            PrinterSink sink(printer);
            run(sink);
        } catch (const xbase::Error& e) {
            // Shown here: nothing may leave a button's handler.
            ui_.statusMessage(
                "Fehler " + std::to_string(e.number()) + " beim Drucken\r\n" + e.what(), 0);
        }
    };
    // The preview borrows the document and, through its print handler, run and start. This holds
    // because preview.run() blocks until the window closes.
    ReportPreview preview(document, std::move(options), parent ? parent : main_.data());
    // The zero timer fires once the event loop inside preview.run() turns, so the hook meets a
    // window that is already open.
    if (previewShown) QTimer::singleShot(0, &preview, [this, &preview] { previewShown(preview); });
    preview.run();
}

void QtLayoutEngine::writePdf(const LayoutRun& run, const PdfDocument& document) {
    RunOptions options = setupFor(run);
    options.title = utf8(document.title);
    PdfSink sink(document.file, utf8(document.title), utf8(document.subject));
    runLayoutFile(run.path, session_, sink, std::move(options));
}

}  // namespace portiva::report
