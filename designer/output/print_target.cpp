/*
 * Passes a print run's job steps on to a `QPrinter`.
 */
#include "print_target.h"

#include <QPainter>
#include <QPrinter>

namespace plenvo {

bool PrinterTarget::isPrinting() const {
    return printer_.printerState() == QPrinter::Active;
}

void PrinterTarget::setDocName(const QString& title) {
    printer_.setDocName(title);
}

bool PrinterTarget::beginJob(QPainter& canvas) {
    return canvas.begin(&printer_);
}

bool PrinterTarget::newPage() {
    return printer_.newPage();
}

bool PrinterTarget::endJob(QPainter& canvas) {
    // Ending the painter finishes the print job, so the printer's state is read only afterwards;
    // an error there fails the job too.
    const bool ended = canvas.end();
    return ended && printer_.printerState() != QPrinter::Error;
}

}  // namespace plenvo
