#include "runner/report/output/runner_reports.h"

#include "runner/core/application.h"
#include "runner/core/runner_context.h"
#include "runner/report/designer/designer_opener.h"

namespace portiva::report {

RunnerReports::RunnerReports(RunnerContext& context, cApplication& app, QMainWindow* mainWindow)
    : app_(app),
      engine_(context.session(), context.ui(), mainWindow),
      windows_(mainWindow, context.session(), context.ui()) {
    xbase::Session& session = context.session();
    windows_.setDesignerOpener([this, &session](const DesignerWindow& window, QWidget* parent) {
        designer::DesignerHooks hooks;
        hooks.preview = [this](const Layout& layout, QWidget* over) {
            engine_.previewLayout(layout, over);
        };
        return designer::openDesignerWindow(window, session, parent, hooks);
    });
    app_.setLayoutEngine(&engine_);
    app_.setReportWindows(&windows_);
}

RunnerReports::~RunnerReports() {
    app_.setLayoutEngine(nullptr);
    app_.setReportWindows(nullptr);
}

}  // namespace portiva::report
