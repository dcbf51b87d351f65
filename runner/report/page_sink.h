// Where the pages of a report run go, one by one as each is finished, so that a run's memory
// does not grow with its pages (except where the sink keeps them: the page list).
//
// The run calls `begin` once with the paper of the layout, then `beginPage` / `endPage` for each
// page and `finish` at the end (also after an error, so files are closed). The painter of
// `beginPage` draws in FRU (1/10000 inch) from the paper's top left corner; the run leaves it
// as it found it. `printableOrigin` is where the printable area starts on the paper (FRU), for
// layouts that are measured from it.
//
// Sinks here: `PdfSink` (a PDF file through QPdfWriter, with title and subject), `PrinterSink`
// (a QPrinter chosen by the caller), `PageListSink` (every page as a QPicture, for a preview or
// a test). Each is used by one thread; a sink is for one run.
#pragma once

#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPdfWriter;
class QPrinter;

namespace portiva::report {

struct PageFormat {
    QSizeF paper;  // FRU
    bool landscape = false;
    std::string title;  // the print job's or document's title
};

class PageSink {
  public:
    virtual ~PageSink() = default;
    virtual void begin(const PageFormat& format) = 0;
    virtual QPainter& beginPage() = 0;
    virtual void endPage() = 0;
    virtual void finish() = 0;
    virtual QPointF printableOrigin() const { return {}; }
};

// Writes a PDF file. title and subject go into the document's metadata (the title also into its
// information dictionary). Errors: xbase::Error 1105 when the file cannot be written.
class PdfSink : public PageSink {
  public:
    PdfSink(std::string path, std::string title, std::string subject);
    ~PdfSink() override;
    void begin(const PageFormat& format) override;
    QPainter& beginPage() override;
    void endPage() override;
    void finish() override;

  private:
    std::string path_, title_, subject_;
    QFile file_;  // the writer's, so that a failed write shows
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    int pages_ = 0;
};

// Prints on a printer the caller set up (and perhaps asked the user about). The layout's paper
// and orientation are set on it; the job is titled with the format's title.
class PrinterSink : public PageSink {
  public:
    explicit PrinterSink(QPrinter& printer) : printer_(printer) {}
    void begin(const PageFormat& format) override;
    QPainter& beginPage() override;
    void endPage() override;
    void finish() override;
    QPointF printableOrigin() const override { return origin_; }

  private:
    QPrinter& printer_;
    QPainter painter_;
    QPointF origin_;
    int pages_ = 0;
};

// Keeps every page as a picture in FRU; `pageReady` (when set) hears of each finished page.
class PageListSink : public PageSink {
  public:
    std::function<void(int page, const QPicture& picture)> pageReady;

    void begin(const PageFormat& format) override { format_ = format; }
    QPainter& beginPage() override;
    void endPage() override;
    void finish() override {}

    const PageFormat& format() const { return format_; }
    const std::vector<QPicture>& pages() const { return pages_; }
    // Page n (0-based) drawn at dpi on white.
    QImage image(std::size_t page, double dpi) const;

  private:
    PageFormat format_;
    std::vector<QPicture> pages_;
    QPicture current_;
    QPainter painter_;
};

}  // namespace portiva::report
