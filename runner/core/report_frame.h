// The main window while a report window is open, given back as it was when the window goes.
//
// For the time the object lives, the main window cannot be closed and may be maximised; its
// size is remembered. Output windows (preview, browser) also switch its menus off; a designer
// disables it, shows its file and edit menus and takes the always-on-top state from the active
// form. The destructor sets the remembered frame again (size, close and maximise buttons,
// menus, enabled) with a maximised window back to normal, and gives the active form its
// always-on-top state back. Without report windows nothing changes. Used by one thread.
#pragma once

#include "runner/core/report_windows.h"

namespace portiva {

class ReportFrame {
  public:
    enum class Use { Output, Designer };

    ReportFrame(ReportWindows* windows, Use use, AppForm* activeForm = nullptr);
    ~ReportFrame();
    ReportFrame(const ReportFrame&) = delete;
    ReportFrame& operator=(const ReportFrame&) = delete;

    // The main window's size when the frame was taken (0 x 0 without report windows).
    FormSize mainWindowSize() const { return saved_.size; }

  private:
    ReportWindows* windows_;
    AppForm* form_;
    MainWindowFrame saved_;
    bool formOnTop_ = false;
};

}  // namespace portiva
