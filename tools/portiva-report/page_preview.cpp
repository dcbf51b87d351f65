#include "tools/portiva-report/page_preview.h"

#include "runner/report/output/printer_choice.h"
#include "runner/report/output/report_preview.h"

namespace portiva {

namespace {

// The preview's view of a page list.
class PageListDocument : public report::PreviewDocument {
  public:
    explicit PageListDocument(const report::PageListSink& pages) : pages_(pages) {}
    int pageCount() const override { return static_cast<int>(pages_.pages().size()); }
    QSizeF paperInches() const override { return pages_.format().paper / 10000.0; }
    QImage page(int index, double dpi) const override {
        return pages_.image(static_cast<std::size_t>(index), dpi);
    }

  private:
    const report::PageListSink& pages_;
};

}  // namespace

void showPreview(const report::PageListSink& pages, const std::function<void(QPrinter&)>& reprint) {
    const PageListDocument document(pages);
    report::PreviewOptions options;
    options.title = QStringLiteral("Berichts-Vorschau");
    options.print = [&](QWidget* parent) {
        QPrinter printer(QPrinter::HighResolution);
        if (report::choosePrinter(printer, parent)) reprint(printer);
    };
    report::ReportPreview preview(document, options);
    preview.run();
}

}  // namespace portiva
