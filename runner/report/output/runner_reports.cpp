/*
 * Joins the report engine, the report windows and the designer to the application object while
 * this object lives.
 */
#include "runner/report/output/runner_reports.h"

#include "runner/core/application.h"
#include "runner/core/runner_context.h"
#include "runner/report/designer/runner_designer.h"

namespace portiva::report {

RunnerReports::RunnerReports(RunnerContext& context, cApplication& app, QMainWindow* mainWindow)
    : app_(app),
      engine_(context.session(), context.ui(), mainWindow),
      windows_(mainWindow, context.session(), context.ui()) {
    designer::registerDesigner(windows_, context.session(), {}, &context.ui());
    app_.setLayoutEngine(&engine_);
    app_.setReportWindows(&windows_);
}

RunnerReports::~RunnerReports() {
    // The application was given pointers to members, so both are cleared before those members are
    // destroyed.
    app_.setLayoutEngine(nullptr);
    app_.setReportWindows(nullptr);
}

}  // namespace portiva::report
