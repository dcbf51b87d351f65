// The windows around report and label output: the main window's frame while a report window
// is open, the layout designers and the read-only browser of the current table.
//
// The rules (which title, which size, what the main window allows meanwhile, what is given
// back afterwards) belong to the application object and the output dispatch; this interface
// only does what it is told. Designer and browser are modal: the call returns when the window
// was closed. The program implements it with Qt (runner/report); the designer itself is
// plugged into that implementation by the designer's module. Tests record the calls. Used by
// the runner's one thread.
#pragma once

#include <string>

#include "runner/core/application_windows.h"
#include "runner/core/layout_engine.h"

namespace portiva {

// What a report window changes of the main window and gives back afterwards.
struct MainWindowFrame {
    FormSize size;
    bool closable = true;      // its close button
    bool maximizable = false;  // its maximise button
    bool maximised = false;
    bool menus = false;  // the file and edit menus
    bool enabled = true;
};

struct DesignerWindow {
    std::string path;  // the layout file; a missing one is created new under this name
    LayoutKind kind = LayoutKind::Report;
    std::string title;
    FormSize size;  // also its minimum
    bool onTop = true;
};

struct BrowseWindow {
    std::string title;
    FormSize size;  // also its minimum
    std::string fontName = "Arial";
    int fontPoints = 10;
    bool onTop = true;
};

class ReportWindows {
  public:
    virtual ~ReportWindows() = default;

    virtual MainWindowFrame mainWindowFrame() const = 0;
    // Applies the frame; `maximised` false returns a maximised window to normal.
    virtual void setMainWindowFrame(const MainWindowFrame& frame) = 0;

    // The layout designer on the file. False when no designer is available (nothing was
    // opened); the caller then leaves the file alone.
    virtual bool openDesigner(const DesignerWindow& window) = 0;
    // The session's current table, read-only: no adding, editing or deleting, no menu.
    virtual void browseTable(const BrowseWindow& window) = 0;
};

}  // namespace portiva
