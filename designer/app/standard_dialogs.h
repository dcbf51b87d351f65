// The designer's real dialogs and output windows behind the main window's `DesignerDialogs`.
//
// `create` makes every dialog once, in the start-up order of the program (static text dialog,
// preview, page setup, barcode dialog, picture dialog, graphic dialog, expression dialog, printer
// setup, print run), parented to the main window; they live until the program ends and are reused
// for every opening. The print run is made before the preview, which prints through it.
//
// Owned by the program's main(); borrows the designer's context and the Qt printer service (whose
// printer the page setup, the print dialog and the print run use), which outlive it. GUI thread
// only.
#pragma once

#include <memory>

#include "designer/ui/designer_dialogs.h"

class QWidget;

namespace plenvo {

class DesignerContext;
class QtPrinterService;

class StandardDialogs : public DesignerDialogs {
  public:
    // `headless`: no display, so the print dialog counts as confirmed (ConfirmedPrintDialog).
    StandardDialogs(DesignerContext& context, QtPrinterService& printers, bool headless = false);
    ~StandardDialogs() override;

    // Creates the dialogs with the main window as their parent.
    void create(QWidget* mainWindow);

    bool ExecTextDialog(bool isNew) override;
    bool ExecExprDialog(bool isNew) override;
    bool ExecBarcodeDialog(bool isNew) override;
    bool ExecGraphicDialog(bool isNew) override;
    bool ExecPictureDialog(bool isNew) override;
    bool ExecPageDialog(bool isNew) override;
    void ShowPreview() override;
    void PrintLabels() override;
    void ShowPrinterSetup() override;
    void ShowAbout() override;

  private:
    struct Windows;

    DesignerContext& context_;
    QtPrinterService& printers_;
    bool headless_;
    QWidget* mainWindow_ = nullptr;
    std::unique_ptr<Windows> w_;
};

}  // namespace plenvo
