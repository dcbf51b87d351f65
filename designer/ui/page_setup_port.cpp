/*
 * Carries margins and paper size between PaperSetup and a QPrinter, and runs Qt's page setup
 * dialog between the two. The printer holds the state: margins go onto it before the dialog and
 * are read back after it.
 */
#include "page_setup_port.h"

#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>

#include "designer/model/units.h"

namespace plenvo {
namespace {

// Rounds to the nearest whole unit: A4's 297 mm is 11692.9 and becomes 11693.
int thousandths(double millimetres) {
    return static_cast<int>(roundHalfEven(millimetres * 1000 / kMmPerInch));
}

}  // namespace

void QtPageSetup::handMargins(QPrinter& printer, const PaperSetup& setup) {
    printer.setPageMargins(QMarginsF(setup.left / 1000.0, setup.top / 1000.0, setup.right / 1000.0,
                                     setup.bottom / 1000.0),
                           QPageLayout::Inch);
}

PaperSetup QtPageSetup::readSetup(const QPrinter& printer) {
    // Millimetres: the page sizes are defined in them, and Qt's inch values are rounded.
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);  // as oriented
    PaperSetup setup;
    setup.left = thousandths(margins.left());
    setup.top = thousandths(margins.top());
    setup.right = thousandths(margins.right());
    setup.bottom = thousandths(margins.bottom());
    setup.paperWidth = thousandths(paper.width());
    setup.paperHeight = thousandths(paper.height());
    return setup;
}

void QtPageSetup::setPaper(double widthMm, double heightMm) {
    // A standard size (A4, Letter) is found by its measures.
    printer_.setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter));
}

bool QtPageSetup::exec(PaperSetup& setup, QWidget* parent) {
    // Checked first, so a printer that is not native keeps its margins.
    if (printer_.outputFormat() != QPrinter::NativeFormat) return false;
    handMargins(printer_, setup);
    QPageSetupDialog dialog(&printer_, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Reads the printer rather than trusting the margins handed over, since the user or the
    // printer's minimums may have changed them. After a cancel `setup` is left untouched.
    setup = readSetup(printer_);
    return true;
}

}  // namespace plenvo
