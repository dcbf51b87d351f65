// The PDF writer module pdfwrite.so: writes a report over the runner's current table into a
// PDF file in the export folder, named after the report ("umsatz.frx" → EXPORT/umsatz.pdf, an
// older file of that name replaced), with the title and the message as the document's title
// and subject; a line in the main window's output names the file. It runs the report through
// the runner's report engine (the application object's layout hook). Errors leave the module
// as exceptions; the output dispatch ignores them.
#include "runner/core/pdf_module.h"
#include "runner/core/runner_context.h"
#include "runner/core/runner_error.h"
#include "runner/core/runner_host.h"

namespace {

std::string pdfName(const std::string& report) {
    std::string name = report.substr(report.rfind('/') + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name + ".pdf";
}

void writePdf(const char* report, const char* message, const char* title, const char* clause) {
    portiva::RunnerHost& host = portiva::host();
    portiva::LayoutEngine* engine = host.goApp.layoutEngine();
    if (!engine) {
        throw portiva::RunnerError(portiva::kUserDefinedError,
                                   "Berichtsausgabe ist nicht verf\xFCgbar.", "PDFWRITE");
    }
    const std::string file = host.context.globals().expdir + pdfName(report);
    engine->writePdf({report, portiva::LayoutKind::Report, clause}, {file, title, message});
    host.context.ui().writeLine("PDF-Datei geschrieben: " + file);
}

}  // namespace

PORTIVA_PDF_MODULE(writePdf)
