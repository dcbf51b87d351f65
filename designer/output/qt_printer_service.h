// The printer service over Qt's print support: the installed CUPS printers and one current
// `QPrinter`, which the print run, the preview and the printer setup print on.
//
// The device name is the printer's name as Qt lists it, the driver its make and model, the port
// its location. The device-mode block is made from the current printer's settings on request.
// Owned by the designer's start-up; single-threaded (Qt's GUI thread).
#pragma once

#include <QPrinter>

#include "designer/model/printer_service.h"

namespace plenvo {

class QtPrinterService : public PrinterService {
  public:
    QtPrinterService();

    QStringList printers() const override;
    int currentIndex() const override;
    void selectIndex(int index) override;
    PrinterNames currentNames() const override;
    std::optional<QByteArray> currentDeviceMode() const override;
    void select(const PrinterNames& names, const std::optional<QByteArray>& deviceMode) override;
    int orientation() const override;
    void setOrientation(int orientation) override;
    QSizeF paperInch() const override;

    // The current printer, for printing and for the platform's dialogs.
    QPrinter& printer() { return printer_; }

  private:
    QPrinter printer_;
};

}  // namespace plenvo
