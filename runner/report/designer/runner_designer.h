// The layout designer plugged into the runner's report windows.
//
// `registerDesigner` gives the runner's Qt report windows (runner/report/output) the designer
// for REP-EDIT and LAB-EDIT; its preview button then runs the layout as it stands in the
// designer (saved or not) over the session's current table and shows the pages in the report
// preview window ("Berichts-Vorschau", without a print button). The current table's record
// pointer is where it was afterwards. A run that fails is told with the engine's message.
// Without a display no one could close the designer: then it is not opened (the caller leaves
// the layout alone) and a line in the main window's output says so, unless the hooks drive the
// window themselves.
#pragma once

#include "runner/report/designer/designer_opener.h"
#include "runner/report/output/qt_report_windows.h"
#include "runner/util/user_interface_port.h"

namespace portiva::report::designer {

void registerDesigner(QtReportWindows& windows, xbase::Session& session, DesignerHooks hooks = {},
                      UserInterfacePort* ui = nullptr);

// The preview of `layout` over the session's current table, modal over `parent`.
void previewLayout(const Layout& layout, xbase::Session& session, QWidget* parent,
                   const DesignerPrompts& prompts);

}  // namespace portiva::report::designer
