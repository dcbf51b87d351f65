/*
 * Builds the designer's dialogs and print run once and forwards each request of the main window or
 * the automation target to the matching one. create() has to run before any request, because the
 * forwarding methods use the window set without checking it. The printer service's one printer is
 * shared by the page setup, the printer setup, the print dialog and the print run, so they all
 * work on the same settings. The preview and the print command likewise go through a single print
 * run.
 */
#include "standard_dialogs.h"

#include "designer/model/designer_context.h"
#include "designer/output/lab_printer.h"
#include "designer/output/preview_form.h"
#include "designer/output/print_dialog.h"
#include "designer/output/print_target.h"
#include "designer/output/prn_setup_dlg.h"
#include "designer/output/qt_printer_service.h"
#include "designer/ui/about_box.h"
#include "designer/ui/barcode_form.h"
#include "designer/ui/edit_expr.h"
#include "designer/ui/edit_graph.h"
#include "designer/ui/edit_pict.h"
#include "designer/ui/edit_text.h"
#include "designer/ui/page_dialog.h"
#include "designer/ui/page_setup_port.h"

namespace plenvo {

// The dialogs are children of the main window (Qt parent ownership); the ports and the print run
// are owned here.
struct StandardDialogs::Windows {
    TEdit_Text* text = nullptr;
    TPreviewForm* preview = nullptr;
    std::unique_ptr<QtPageSetup> pageSetup;
    TPageDialog* page = nullptr;
    TBarcodeForm* barcode = nullptr;
    TEditPict* picture = nullptr;
    TEdit_Graph* graphic = nullptr;
    TEdit_Expr* expr = nullptr;
    TPrnSetupDlg* printerSetup = nullptr;
    // Declared before the print run, which refers to both ports: members are destroyed in reverse
    // order, so the run goes first.
    std::unique_ptr<PrinterTarget> target;
    std::unique_ptr<PrintDialogPort> printDialog;
    std::unique_ptr<TLabPrinter> printer;
};

StandardDialogs::StandardDialogs(DesignerContext& context, QtPrinterService& printers,
                                 bool headless)
    : context_(context), printers_(printers), headless_(headless) {}

// Defined here because unique_ptr needs the complete Windows type to delete it, and the header
// only declares it.
StandardDialogs::~StandardDialogs() = default;

void StandardDialogs::create(QWidget* mainWindow) {
    mainWindow_ = mainWindow;
    // Filled locally and moved into w_ at the end. The references handed out below stay valid,
    // since the move passes on the pointer and leaves the objects where they are.
    auto w = std::make_unique<Windows>();
    w->text = new TEdit_Text(context_, mainWindow);
    // The print run is needed by the preview; its ports come first, the run itself in its place.
    w->target = std::make_unique<PrinterTarget>(printers_.printer());
    // With no display nobody could answer a print dialog, and a modal one would block the
    // automation host's print call.
    if (headless_) {
        w->printDialog = std::make_unique<ConfirmedPrintDialog>();
    } else {
        w->printDialog = std::make_unique<QtPrintDialog>(printers_.printer(), mainWindow);
    }
    w->printer = std::make_unique<TLabPrinter>(context_, *w->target, *w->printDialog);
    w->preview = new TPreviewForm(context_, *w->printer, mainWindow);
    w->pageSetup = std::make_unique<QtPageSetup>(printers_.printer());
    w->page = new TPageDialog(context_, *w->pageSetup, mainWindow);
    w->barcode = new TBarcodeForm(context_, mainWindow);
    w->picture = new TEditPict(context_.messages(), mainWindow);
    w->graphic = new TEdit_Graph(mainWindow);
    w->expr = new TEdit_Expr(context_, mainWindow);
    w->printerSetup = new TPrnSetupDlg(context_, qtPrinterSetup(printers_.printer()), mainWindow);
    w_ = std::move(w);
}

bool StandardDialogs::ExecTextDialog(bool isNew) {
    return w_->text->ExecTextDialog(isNew);
}

bool StandardDialogs::ExecExprDialog(bool isNew) {
    return w_->expr->ExecExprDialog(isNew);
}

bool StandardDialogs::ExecBarcodeDialog(bool isNew) {
    return w_->barcode->ExecBarcodeDialog(isNew);
}

bool StandardDialogs::ExecGraphicDialog(bool isNew) {
    return w_->graphic->ExecGraphicDialog(isNew);
}

bool StandardDialogs::ExecPictureDialog(bool isNew) {
    return w_->picture->ExecPictureDialog(isNew);
}

bool StandardDialogs::ExecPageDialog(bool isNew) {
    return w_->page->ExecPageDialog(isNew);
}

void StandardDialogs::ShowPreview() {
    // Runs modally and returns when the preview is closed; the same window is used again next
    // time.
    w_->preview->exec();
}

void StandardDialogs::PrintLabels() {
    w_->printer->PrintLabels();
}

void StandardDialogs::ShowPrinterSetup() {
    w_->printerSetup->exec();
}

void StandardDialogs::ShowAbout() {
    // The about box is the one window not kept in Windows; it needs only the parent that create()
    // stored.
    ShowAboutBox(mainWindow_);
}

}  // namespace plenvo
