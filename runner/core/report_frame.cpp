/*
 * The constructor saves the main window's frame and sets a changed copy; the destructor writes the
 * saved one back, so nested objects must go in reverse order.
 */
#include "runner/core/report_frame.h"

namespace portiva {

ReportFrame::ReportFrame(ReportWindows* windows, Use use, AppForm* activeForm)
    : windows_(windows), form_(activeForm) {
    if (!windows_) return;
    saved_ = windows_->mainWindowFrame();
    MainWindowFrame open = saved_;
    open.closable = false;
    open.maximizable = true;
    if (use == Use::Designer) {
        open.enabled = false;
        open.menus = true;
        if (form_) {
            formOnTop_ = form_->alwaysOnTop();
            form_->setAlwaysOnTop(false);
        }
    } else {
        open.menus = false;
        // Dropped for output windows, so the destructor does not set an always-on-top state that
        // was never read.
        form_ = nullptr;
    }
    windows_->setMainWindowFrame(open);
}

ReportFrame::~ReportFrame() {
    if (!windows_) return;
    MainWindowFrame back = saved_;
    back.maximised = false;
    windows_->setMainWindowFrame(back);
    if (form_) form_->setAlwaysOnTop(formOnTop_);
}

}  // namespace portiva
