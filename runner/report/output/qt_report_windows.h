// The report windows of the runner on Qt: the main window's frame (size, close and maximise
// buttons, menu bar, enabled), the read-only browser of the current table, and the layout
// designer through the opener its module registers (`setDesignerOpener`; without one there
// is no designer and the caller leaves the layout alone).
//
// Without a display no one can close a browser: then it is not opened, and a line in the main
// window's output says so. Borrows the main window, the session and the UI port; GUI thread
// only.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "runner/core/report_windows.h"
#include "runner/util/user_interface_port.h"
#include "xbase/session/session.h"

namespace portiva::report {

// Opens the designer on the window's file, modal over the parent, and returns when it was
// closed; false when nothing was opened (the layout could not be read).
using DesignerOpener = std::function<bool(const DesignerWindow& window, QWidget* parent)>;

class QtReportWindows : public ReportWindows {
  public:
    QtReportWindows(QMainWindow* mainWindow, xbase::Session& session, UserInterfacePort& ui);

    // Whether the browser is shown (default: when there is a display).
    void setInteractive(bool interactive) { interactive_ = interactive; }

    void setDesignerOpener(DesignerOpener opener) { designer_ = std::move(opener); }

    MainWindowFrame mainWindowFrame() const override;
    void setMainWindowFrame(const MainWindowFrame& frame) override;
    bool openDesigner(const DesignerWindow& window) override;
    void browseTable(const BrowseWindow& window) override;

  private:
    QPointer<QMainWindow> main_;
    xbase::Session& session_;
    UserInterfacePort& ui_;
    DesignerOpener designer_;
    bool interactive_;
};

}  // namespace portiva::report
