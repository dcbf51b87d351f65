// The pages of a finished run (a `PageListSink`) as the report preview shows them; used by the
// runner's report output, the layout designer's preview and `portiva-report --preview`.
#pragma once

#include "runner/report/output/report_preview.h"
#include "runner/report/page_sink.h"

namespace portiva::report {

class PageListDocument : public PreviewDocument {
  public:
    explicit PageListDocument(const PageListSink& pages) : pages_(pages) {}
    int pageCount() const override { return static_cast<int>(pages_.pages().size()); }
    // Positions in the layout are 1/10000 inch.
    QSizeF paperInches() const override { return pages_.format().paper / 10000.0; }
    QImage page(int index, double dpi) const override {
        return pages_.image(static_cast<std::size_t>(index), dpi);
    }

  private:
    const PageListSink& pages_;
};

}  // namespace portiva::report
