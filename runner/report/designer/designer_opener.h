// The layout designer as the runner opens it for REP-EDIT and LAB-EDIT: the Qt side of
// `ReportWindows::openDesigner` (runner/core/report_windows.h).
//
// Opens a `LayoutDesigner` on the window's file with its title and size (also the minimum),
// always on top when asked, modal over the whole application so that the main window cannot be
// used meanwhile, placed where the main window is, and returns when the user closed it. The
// expression builder lists the fields of the session's current table and the functions of the
// session's registry; the preview button runs the layout as it stands over that table (when the
// caller gives a preview). The compaction after a changed file is the caller's (ReportEdit); the
// designer only writes the file when the user saves.
//
// False when the layout could not be read (the designer told the user why and nothing was
// changed). GUI thread only.
#pragma once

#include <functional>

#include "runner/core/report_windows.h"
#include "runner/report/designer/layout_designer.h"

class QWidget;

namespace xbase {
class Session;
}

namespace portiva::report::designer {

struct DesignerHooks {
    std::function<void(const Layout& layout, QWidget* parent)> preview;
    // Replaces the dialogs' questions and messages (tests, unattended runs).
    std::optional<DesignerPrompts> prompts;
    // Called once the window is shown, inside its modal loop (a caller that drives it).
    std::function<void(LayoutDesigner& designer)> shown;
};

bool openDesignerWindow(const portiva::DesignerWindow& window, xbase::Session& session,
                        QWidget* mainWindow, const DesignerHooks& hooks = {});

}  // namespace portiva::report::designer
