/*
 * Draws report pages into a PDF file, onto a printer or into recorded pictures, behind one order
 * of calls: begin, then beginPage and endPage for each page, then finish. The PDF and printer
 * sinks keep one painter active over the whole job, start it with the first page and scale it to
 * FRU between a save and a restore. The picture sink starts and ends its painter for each page and
 * scales when a page is drawn as an image.
 */
#include <cups/cups.h>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>

#include "runner/report/layout_model.h"
#include "runner/report/page_sink.h"
#include "xbase/base/error.h"

namespace portiva::report {

namespace {

QPageSize pageSizeOf(const PageFormat& f) {
    // The paper upright; orientation is set on its own.
    QSizeF mm(f.paper.width() / kFruPerMm, f.paper.height() / kFruPerMm);
    // Paper of 116900 by 82700 FRU becomes 82700 by 116900 here; the page layout turns the upright
    // size itself when it is set to landscape.
    if (mm.width() > mm.height()) mm.transpose();
    return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch);
}

// The texts go between XML tags, where a bare "<" or "&" would make the metadata malformed.
QString xmlEscaped(const std::string& s) {
    return QString::fromStdString(s).toHtmlEscaped();
}

QByteArray xmpOf(const std::string& title, const std::string& subject) {
    // Both texts are filled in by one arg call, so a title that itself contains "%2" stays as it
    // is; two calls in a row would put the subject into it.
    const QString xmp = QStringLiteral(
                            "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                            "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
                            "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
                            "<rdf:Description rdf:about='' "
                            "xmlns:dc='http://purl.org/dc/elements/1.1/' "
                            "xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
                            "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li>"
                            "</rdf:Alt></dc:title>\n"
                            "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%2</rdf:li>"
                            "</rdf:Alt></dc:description>\n"
                            "<pdf:Producer>Portiva</pdf:Producer>\n"
                            "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n"
                            "<?xpacket end='w'?>")
                            .arg(xmlEscaped(title), xmlEscaped(subject));
    return xmp.toUtf8();
}

// The painter scaled from device units to FRU.
void scaleToFru(QPainter& painter, double devicePerInch) {
    // At 600 dots per inch the factor is 0.06, so 10000 FRU, one inch, cover 600 device units.
    painter.scale(devicePerInch / 10000.0, devicePerInch / 10000.0);
}

}  // namespace

PdfSink::PdfSink(std::string path, std::string title, std::string subject)
    : path_(std::move(path)), title_(std::move(title)), subject_(std::move(subject)) {}

PdfSink::~PdfSink() {
    // Ends a painter still active when the run did not get to finish, while the writer and the
    // file still exist.
    if (painter_.isActive()) painter_.end();
}

void PdfSink::begin(const PageFormat& format) {
    file_.setFileName(QString::fromStdString(path_));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw xbase::Error(xbase::err::kWriteError,
                           "PDF-Datei kann nicht geschrieben werden: " + path_);
    writer_ = std::make_unique<QPdfWriter>(&file_);
    writer_->setResolution(600);
    writer_->setTitle(QString::fromStdString(title_));
    writer_->setCreator(QStringLiteral("Portiva"));
    writer_->setDocumentXmpMetadata(xmpOf(title_, subject_));
    // The margins are zero, so drawing starts at the paper's edge.
    writer_->setPageLayout(QPageLayout(
        pageSizeOf(format), format.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF()));
}

QPainter& PdfSink::beginPage() {
    // Starting the painter opens the first page by itself; newPage is for the second page on.
    if (pages_ == 0) {
        if (!painter_.begin(writer_.get()))
            throw xbase::Error(xbase::err::kWriteError,
                               "PDF-Datei kann nicht geschrieben werden: " + path_);
    } else {
        writer_->newPage();
    }
    ++pages_;
    // Undone by endPage. Without the pair the scale would build up over the pages: 0.06 on the
    // first, 0.0036 on the second.
    painter_.save();
    scaleToFru(painter_, writer_->resolution());
    return painter_;
}

void PdfSink::endPage() {
    painter_.restore();
}

void PdfSink::finish() {
    // Nothing to complete when begin failed or finish has already run.
    if (!writer_) return;
    if (pages_ == 0 && painter_.begin(writer_.get())) ++pages_;  // an empty report: one page
    if (painter_.isActive()) painter_.end();
    // The writer goes before the file is flushed and checked, so that all its output is covered by
    // the check.
    writer_.reset();
    // The writer does not report a failed write (a full disk, a lost share): the file does.
    const bool written = file_.flush() && file_.error() == QFileDevice::NoError;
    // The flush result is kept from before this call, since closing can clear the file's error
    // state.
    file_.close();
    if (!written || file_.error() != QFileDevice::NoError)
        throw xbase::Error(xbase::err::kWriteError,
                           "PDF-Datei kann nicht geschrieben werden: " + path_);
}

void PrinterSink::begin(const PageFormat& format) {
    printer_.setFullPage(true);
    printer_.setPageSize(pageSizeOf(format));
    printer_.setPageOrientation(format.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!format.title.empty()) printer_.setDocName(QString::fromStdString(format.title));
    // Drawing starts at the paper's edge; layouts measured from the printable area start at
    // the printer's smallest margins.
    QPageLayout layout = printer_.pageLayout();
    layout.setUnits(QPageLayout::Point);
    const QMarginsF margins = layout.minimumMargins();
    // Points to FRU: a margin of 18 points is 18 / 72 inch, so 2500 FRU.
    origin_ = QPointF(margins.left() / 72 * 10000, margins.top() / 72 * 10000);
}

QPainter& PrinterSink::beginPage() {
    if (pages_ == 0) {
        if (!painter_.begin(&printer_))
            throw xbase::Error(xbase::err::kWriteError, "Drucker kann nicht drucken: " +
                                                            printer_.printerName().toStdString());
    } else {
        printer_.newPage();
    }
    ++pages_;
    painter_.save();
    scaleToFru(painter_, printer_.resolution());
    return painter_;
}

void PrinterSink::endPage() {
    painter_.restore();
}

void PrinterSink::finish() {
    // Without a page the painter was never started and there is no job to check; unlike the PDF
    // sink, no blank page is made.
    if (!painter_.isActive()) return;
    // A job the printer system refused is an error, not pages printed. Qt hands the job to
    // CUPS when the painter ends and keeps its answer to itself; the answer is the thread's
    // last CUPS status.
    const bool native = printer_.outputFormat() == QPrinter::NativeFormat;
    // The painter must end before the CUPS status is read, since ending it is what hands in the
    // job. The status counts for native output alone: otherwise it could stem from an earlier job
    // of this thread.
    const bool ended = painter_.end();
    const bool refused = native && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE;
    if (!ended || refused || printer_.printerState() == QPrinter::Error)
        throw xbase::Error(xbase::err::kWriteError,
                           "Drucker kann nicht drucken: " + printer_.printerName().toStdString());
}

QPainter& PageListSink::beginPage() {
    // Starts from a fresh picture. No scale is set, so the run's FRU coordinates are recorded as
    // they are.
    current_ = QPicture();
    painter_.begin(&current_);
    return painter_;
}

void PageListSink::endPage() {
    // The recording must be ended before the picture is stored.
    painter_.end();
    pages_.push_back(current_);
    // The page number passed on counts from 1, while image counts from 0. The reference points
    // into the list, which may move its pictures when the next page is added, so a receiver that
    // keeps the picture needs a copy.
    if (pageReady) pageReady(static_cast<int>(pages_.size()), pages_.back());
}

QImage PageListSink::image(std::size_t page, double dpi) const {
    // Fractions are cut off: 82700 FRU at 96 dots per inch give 793.92 and so 793 pixels.
    const QSize size(static_cast<int>(format_.paper.width() * dpi / 10000.0),
                     static_cast<int>(format_.paper.height() * dpi / 10000.0));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A page number past the end gives a blank white sheet, not an error.
    if (page >= pages_.size()) return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(dpi / 10000.0, dpi / 10000.0);
    QPicture picture = pages_[page];  // play() is not const; the copy shares the data
    picture.play(&p);
    return image;
}

}  // namespace portiva::report
