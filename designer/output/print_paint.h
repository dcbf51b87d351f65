// The printing painter `TPrintPaint`: the painter of a print run, drawing sheets on a print job.
//
// It is the designer's painter with one addition: before the first label of every sheet it
// starts the print job (first sheet: the job is begun on the print target and the painter set up
// on its canvas at zoom 1, so resolution and printable-area offsets come from the printer) or the
// next printer page, after asking "Bitte neue Seite einlegen oder Druck abbrechen." when the
// printer settings ask for a pause before every page. Any answer but OK cancels the run: nothing
// more is drawn and the sheets completed so far are printed.
//
// A device that cannot start the job or a new page cancels the run too, with a message on the
// port; `Failed` then tells the caller. Owned by the print run `TLabPrinter`; it borrows the
// designer's context and the print target. Single-threaded.
#pragma once

#include <QPainter>
#include <functional>

#include "designer/render/painter.h"

namespace plenvo {

class PrintTarget;

class TPrintPaint : public tPainter {
  public:
    TPrintPaint(DesignerContext& context, PrintTarget& target);

    bool FirstPage = true;   // no print job has been started yet in this run
    bool Cancelled = false;  // the user cancelled at the new-page prompt
    bool Failed = false;     // the device could not start the job or a page
    // Called with the sheet's number in the job (from 1) when a sheet is started.
    std::function<void(int)> onSheet;

    bool StartPage() override;

    // True while a job is begun and not yet ended.
    bool jobActive() const { return active_; }
    // Ends the job and sends it to the printer; false when the device reported a failure.
    bool EndJob();
    // Sheets started in the current job.
    int sheets() const { return sheets_; }
    // Makes the painter ready for a new run: no job, not cancelled, no sheets.
    void resetRun();

  private:
    bool beginJob();

    DesignerContext& context_;
    PrintTarget& target_;
    QPainter canvas_;
    bool active_ = false;
    int sheets_ = 0;
};

}  // namespace plenvo
