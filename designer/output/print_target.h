// Where a print run puts its pages: a print job with a title, a canvas, new pages and an end.
//
// The print run draws through a QPainter that the target begins on its device. The program
// prints on the current `QPrinter` of the Qt printer service (`PrinterTarget`); tests use targets
// that keep every page as an image. A target is borrowed by the print run and outlives it.
// Single-threaded (GUI thread).
#pragma once

#include <QString>

class QPainter;
class QPrinter;

namespace plenvo {

class PrintTarget {
  public:
    virtual ~PrintTarget() = default;

    // True while a job of this target is under way (a second run must not start on it).
    virtual bool isPrinting() const = 0;
    virtual void setDocName(const QString& title) = 0;
    // Starts the job and begins `canvas` on its first page; false when the device cannot print.
    virtual bool beginJob(QPainter& canvas) = 0;
    // Ends the current page and starts the next; false when the device failed.
    virtual bool newPage() = 0;
    // Ends `canvas` and sends the job; false when the device reported a failure.
    virtual bool endJob(QPainter& canvas) = 0;
};

// A target over a QPrinter: its printer, or its PDF file when the output format says so.
class PrinterTarget : public PrintTarget {
  public:
    explicit PrinterTarget(QPrinter& printer) : printer_(printer) {}

    bool isPrinting() const override;
    void setDocName(const QString& title) override;
    bool beginJob(QPainter& canvas) override;
    bool newPage() override;
    bool endJob(QPainter& canvas) override;

    QPrinter& printer() { return printer_; }

  private:
    QPrinter& printer_;
};

}  // namespace plenvo
