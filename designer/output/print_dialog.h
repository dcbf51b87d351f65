// The print dialog of a print run, behind a small interface so that tests can answer it.
//
// The dialog offers all pages, a page range (pages 1 to 1000, preset from 1 to 1000), the
// selection and printing to a file, which the platform handles itself on the printer. The Qt
// implementation shows `QPrintDialog` (object name "PrintDialog1") on the current QPrinter, which
// it borrows; it creates the dialog on first use and reuses it. Where no dialog can be shown (a
// designer without a display), `ConfirmedPrintDialog` stands in. GUI thread only.
#pragma once

#include <QPointer>
#include <memory>
#include <optional>

class QPrintDialog;
class QPrinter;
class QWidget;

namespace plenvo {

struct PrintChoice {
    enum Range { All, Pages, Selection };
    Range range = All;
    int from = 1;
    int to = 1000;
};

class PrintDialogPort {
  public:
    virtual ~PrintDialogPort() = default;
    // Shows the dialog; nothing when the user cancelled it.
    virtual std::optional<PrintChoice> exec() = 0;
};

class QtPrintDialog : public PrintDialogPort {
  public:
    explicit QtPrintDialog(QPrinter& printer, QWidget* parent = nullptr);
    ~QtPrintDialog() override;

    std::optional<PrintChoice> exec() override;

  private:
    QPrinter& printer_;
    QPointer<QWidget> parent_;
    std::unique_ptr<QPrintDialog> dialog_;
};

// The print dialog of a designer without a display, which nobody could answer: it counts as
// confirmed with "all", so that the run prints every sheet on the current printer (the one the
// template's stored printer selected).
class ConfirmedPrintDialog : public PrintDialogPort {
  public:
    std::optional<PrintChoice> exec() override { return PrintChoice{}; }
};

}  // namespace plenvo
