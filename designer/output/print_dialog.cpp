/*
 * Runs a QPrintDialog and turns its answer into a PrintChoice. The dialog is kept between runs,
 * but range and page numbers are preset before each showing, so no earlier answer carries over.
 */
#include "print_dialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace plenvo {

QtPrintDialog::QtPrintDialog(QPrinter& printer, QWidget* parent)
    : printer_(printer), parent_(parent) {}

// Defined here because the header only declares QPrintDialog, and unique_ptr needs the complete
// type to delete it.
QtPrintDialog::~QtPrintDialog() = default;

std::optional<PrintChoice> QtPrintDialog::exec() {
    if (!dialog_) {
        dialog_ = std::make_unique<QPrintDialog>(&printer_, parent_.data());
        dialog_->setObjectName(QStringLiteral("PrintDialog1"));
        dialog_->setOptions(QAbstractPrintDialog::PrintPageRange |
                            QAbstractPrintDialog::PrintSelection |
                            QAbstractPrintDialog::PrintToFile);
        dialog_->setMinMax(1, 1000);
    }
    dialog_->setFromTo(1, 1000);
    dialog_->setPrintRange(QAbstractPrintDialog::AllPages);
    if (dialog_->exec() != QDialog::Accepted) return std::nullopt;
    PrintChoice choice;
    switch (dialog_->printRange()) {
        case QAbstractPrintDialog::PageRange:
            choice.range = PrintChoice::Pages;
            choice.from = dialog_->fromPage();
            choice.to = dialog_->toPage();
            break;
        case QAbstractPrintDialog::Selection:
            choice.range = PrintChoice::Selection;
            break;
        // `from` and `to` keep their defaults of 1 and 1000 here; they carry the user's numbers
        // only for a page range.
        default:
            choice.range = PrintChoice::All;
            break;
    }
    return choice;
}

}  // namespace plenvo
