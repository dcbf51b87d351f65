/*
 * Carries out the print command and the sheet loop behind it. PrintLabels settles the range, from
 * the settings or the dialog, and PrintPages first skips the sheets before that range and then has
 * the painter draw one sheet after another until the range, the records or the user ends the run.
 */
#include "lab_printer.h"

#include <QApplication>

#include "designer/model/designer_context.h"
#include "designer/model/template_columns.h"
#include "print_dialog.h"
#include "print_target.h"

namespace plenvo {
namespace {

constexpr int kAllSheets = 9999;

// Clears a flag when the scope ends, however it ends.
class FlagScope {
  public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    // A copy would clear the flag when it died, while the first scope was still running.
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
};

}  // namespace

TLabPrinter::TLabPrinter(DesignerContext& context, PrintTarget& target, PrintDialogPort& dialog,
                         QObject* parent)
    : QObject(parent),
      context_(context),
      target_(target),
      dialog_(dialog),
      paint_(context, target) {
    setObjectName(QStringLiteral("LabPrinter"));
}

void TLabPrinter::PrintLabels() {
    if (busy_ || target_.isPrinting()) return;
    // Raised before the dialog opens, since its event loop can deliver another print request.
    const FlagScope busy(busy_);
    const tPrndat& printer = context_.prnDat();
    if (printer.noDialog && !printer.device.isEmpty()) {
        PrintPages(1, kAllSheets);
        return;
    }
    const std::optional<PrintChoice> choice = dialog_.exec();
    if (!choice) return;
    switch (choice->range) {
        case PrintChoice::All:
            PrintPages(1, kAllSheets);
            break;
        case PrintChoice::Pages:
            PrintPages(choice->from, choice->to);
            break;
        case PrintChoice::Selection:
            QApplication::beep();
            break;
    }
}

int TLabPrinter::PrintPages(int first, int last) {
    paint_.resetRun();
    if (last < first) return 0;
    if (!context_.dataServer().FirstItem()) return 0;
    TDataConnect& source = context_.dataConnect();
    // Any valid range shrinks to sheet 1, so 3 to 5 prints one sheet; a backwards range has
    // already returned above.
    if (source.SourceMode() == smNone) first = last = 1;
    if (!source.GetFirst()) return 0;
    paint_.CutMarks = context_.pageDat().flags & flag::kLayoutCutPrint;
    paint_.Started = false;
    // For first = 3 this skips two sheets. Running out of records here ends the run before a sheet
    // is drawn.
    for (int skipped = 1; skipped < first; ++skipped) {
        if (!paint_.SkipPage()) return 0;
    }
    target_.setDocName(context_.printDocName());
    for (int sheet = first; sheet <= last && !source.GetEof() && !paint_.Cancelled;) {
        if (paint_.DrawPage()) {
            ++sheet;
        } else {
            // Sheets count from 1, so a last of 0 ends the loop after a sheet that was not drawn.
            last = 0;
        }
    }
    // Also reached after a cancel, so the sheets already done are still delivered.
    if (paint_.jobActive()) paint_.EndJob();
    // Read after EndJob, because the failure flag also covers a job that could not be finished.
    return paint_.Failed ? 0 : paint_.sheets();
}

}  // namespace plenvo
