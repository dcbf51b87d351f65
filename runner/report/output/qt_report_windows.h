// The report windows of the runner on Qt: the main window's frame (size, close and maximise
// buttons, menu bar, enabled), the read-only browser of the current table, and the layout
// designer through the opener its module registers (`setDesignerOpener`; without one there
// is no designer and the caller leaves the layout alone).
//
// Borrows the main window and the session; GUI thread only.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "runner/core/report_windows.h"
#include "xbase/session/session.h"

namespace portiva::report {

// Opens the designer on the window's file, modal over the parent; returns when it was closed.
using DesignerOpener = std::function<void(const DesignerWindow& window, QWidget* parent)>;

class QtReportWindows : public ReportWindows {
  public:
    QtReportWindows(QMainWindow* mainWindow, xbase::Session& session);

    void setDesignerOpener(DesignerOpener opener) { designer_ = std::move(opener); }

    MainWindowFrame mainWindowFrame() const override;
    void setMainWindowFrame(const MainWindowFrame& frame) override;
    bool openDesigner(const DesignerWindow& window) override;
    void browseTable(const BrowseWindow& window) override;

  private:
    QPointer<QMainWindow> main_;
    xbase::Session& session_;
    DesignerOpener designer_;
};

}  // namespace portiva::report
