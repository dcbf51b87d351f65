// The print run `TLabPrinter`: the open template put on paper, one label per data record.
//
// `PrintLabels` is the print command: unless a run is already under way (the busy flag, which
// spans the print dialog and every new-page prompt, or the printer still printing), it prints
// every sheet without a dialog when the printer settings say so and name a printer, and otherwise
// asks the print dialog for all sheets, a range of sheets or the selection (which prints nothing).
// `PrintPages` prints a range of sheets without any dialog: records from the record source, the
// first ones skipped for the sheets before the range, labels placed by the sheet layout, skip
// marks left empty, the job titled with the print document name of the context. In `smNone` the
// record source never ends, so exactly one sheet is printed.
//
// The print run owns its printing painter; it borrows the designer's context, the print target
// (the Qt printer service's current QPrinter in the program) and the print dialog. One per
// process, created at start-up; never shown. Single-threaded: modal dialogs and prompts let other
// requests in, which the busy flag turns away.
#pragma once

#include <QObject>
#include <functional>

#include "print_paint.h"

namespace plenvo {

class DesignerContext;
class PrintDialogPort;
class PrintTarget;

class TLabPrinter : public QObject {
    Q_OBJECT
  public:
    TLabPrinter(DesignerContext& context, PrintTarget& target, PrintDialogPort& dialog,
                QObject* parent = nullptr);

    // The print command.
    void PrintLabels();
    // Prints sheets `first` to `last` (from 1) without a dialog; gives the sheets printed.
    int PrintPages(int first, int last);

    bool busy() const { return busy_; }
    TPrintPaint& printPaint() { return paint_; }
    // True when the last run could not start or finish its job on the device.
    bool failed() const { return paint_.Failed; }

  private:
    DesignerContext& context_;
    PrintTarget& target_;
    PrintDialogPort& dialog_;
    TPrintPaint paint_;
    bool busy_ = false;
};

}  // namespace plenvo
