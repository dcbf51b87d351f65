/*
 * Shows finished pages in a preview window and prints by passing the chosen printer to the
 * caller's reprint.
 */
#include "tools/portiva-report/page_preview.h"

#include "runner/report/output/page_list_document.h"
#include "runner/report/output/printer_choice.h"
#include "runner/report/output/report_preview.h"

namespace portiva {

void showPreview(const report::PageListSink& pages, const std::function<void(QPrinter&)>& reprint) {
    const report::PageListDocument document(pages);
    report::PreviewOptions options;
    options.title = QStringLiteral("Berichts-Vorschau");
    options.print = [&](QWidget* parent) {
        QPrinter printer(QPrinter::HighResolution);
        // A cancelled dialog prints nothing. reprint is captured by reference, which holds because
        // the preview ends before showPreview returns.
        if (report::choosePrinter(printer, parent)) reprint(printer);
    };
    report::ReportPreview preview(document, options);
    preview.run();
}

}  // namespace portiva
