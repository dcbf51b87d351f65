/*
 * Runs the sheets of a print job for the base painter: `StartPage` opens the job or asks the
 * target for another page, and `EndJob` closes it. The three flags and the sheet count carry the
 * run's state between calls, so `resetRun` belongs before a new run and `EndJob` after its last
 * sheet.
 */
#include "print_paint.h"

#include "designer/model/designer_context.h"
#include "designer/model/message_port.h"
#include "print_target.h"

namespace plenvo {

TPrintPaint::TPrintPaint(DesignerContext& context, PrintTarget& target)
    : tPainter(context), context_(context), target_(target) {}

void TPrintPaint::resetRun() {
    FirstPage = true;
    Cancelled = false;
    Failed = false;
    sheets_ = 0;
}

bool TPrintPaint::beginJob() {
    // `active_` is set only after the target accepted the job, so `EndJob` has nothing to end when
    // the start failed.
    if (!target_.beginJob(canvas_)) return false;
    active_ = true;
    Setup(canvas_, 1.0);
    return true;
}

bool TPrintPaint::StartPage() {
    bool started = true;
    if (FirstPage) {
        FirstPage = false;
        started = beginJob();
    } else {
        if (context_.prnDat().pauseEachPage) {
            const auto answer =
                context_.messages().show(MessagePort::Icon::Question,
                                         QStringLiteral("Bitte neue Seite einlegen oder Druck "
                                                        "abbrechen."),
                                         MessagePort::Ok | MessagePort::Cancel);
            // `Failed` stays false here, which lets a caller tell the user's cancel from a device
            // failure.
            if (answer != MessagePort::Ok) {
                Cancelled = true;
                return false;
            }
        }
        started = target_.newPage();
    }
    if (!started) {
        Failed = Cancelled = true;
        context_.messages().error(
            QStringLiteral("Der Druckauftrag kann auf dem Drucker nicht gestartet werden."));
        return false;
    }
    ++sheets_;
    if (onSheet) onSheet(sheets_);
    return true;
}

bool TPrintPaint::EndJob() {
    if (!active_) return true;
    // Cleared before ending, so a second call returns true without ending the job twice.
    active_ = false;
    Canvas = nullptr;
    if (target_.endJob(canvas_)) return true;
    Failed = true;
    context_.messages().error(
        QStringLiteral("Der Druckauftrag konnte nicht abgeschlossen werden."));
    return false;
}

}  // namespace plenvo
