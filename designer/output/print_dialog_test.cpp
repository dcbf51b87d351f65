/*
 * Checks the options, presets and answers of the print dialog and the setup dialog on real
 * QPrintDialog windows. Because exec() blocks until the dialog closes, each test first hands
 * whenModal() a function that inspects the open dialog and then closes it.
 */
#include "print_dialog.h"

#include <gtest/gtest.h>

#include <QPrintDialog>
#include <QPrinter>

#include "designer/ui/modal_test_support.h"
#include "prn_setup_dlg.h"

namespace plenvo {
namespace {

using test::whenModal;

TEST(QtPrintDialog, OffersAllPagesFrom1To1000TheSelectionAndAFile) {
    QPrinter printer;
    QtPrintDialog dialog(printer);
    whenModal<QPrintDialog>([](QPrintDialog* d) {
        EXPECT_EQ(d->objectName(), "PrintDialog1");
        EXPECT_TRUE(d->testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_TRUE(d->testOption(QAbstractPrintDialog::PrintSelection));
        EXPECT_TRUE(d->testOption(QAbstractPrintDialog::PrintToFile));
        EXPECT_EQ(d->minPage(), 1);
        EXPECT_EQ(d->maxPage(), 1000);
        EXPECT_EQ(d->fromPage(), 1);
        EXPECT_EQ(d->toPage(), 1000);
        // Rejecting ends the blocked exec() below, which then returns no choice.
        d->reject();
    });
    EXPECT_FALSE(dialog.exec().has_value());

    // Reused: the range is preset again on every opening.
    whenModal<QPrintDialog>([](QPrintDialog* d) {
        // The same QtPrintDialog opens a second time; the answer given next, pages 2 to 3, must
        // come back as the choice.
        EXPECT_EQ(d->printRange(), QAbstractPrintDialog::AllPages);
        d->setPrintRange(QAbstractPrintDialog::PageRange);
        d->setFromTo(2, 3);
        d->done(QDialog::Accepted);
    });
    const auto choice = dialog.exec();
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->range, PrintChoice::Pages);
    EXPECT_EQ(choice->from, 2);
    EXPECT_EQ(choice->to, 3);
}

TEST(QtPrinterSetup, IsAPrintDialogForPrinterAndPaperThatPrintsNothing) {
    QPrinter printer;
    const PrinterSetup setup = qtPrinterSetup(printer);
    // The checks on the dialog count only if the function below has run, which this flag proves at
    // the end.
    bool shown = false;
    whenModal<QPrintDialog>([&](QPrintDialog* d) {
        shown = true;
        EXPECT_EQ(d->windowTitle(), "Drucker-Einrichtung");
        EXPECT_FALSE(d->testOption(QAbstractPrintDialog::PrintPageRange));
        d->reject();
    });
    setup(nullptr);
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace plenvo
