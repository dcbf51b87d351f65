// The report side of the running runner: the engine behind the application object's layout
// hook, the report windows over the main window and the layout designer opened through them
// (runner/report/designer/runner_designer.h). Made once the application object exists and
// attached to it; detached again when it goes. GUI thread only.
#pragma once

#include <QMainWindow>

#include "runner/report/output/qt_layout_engine.h"
#include "runner/report/output/qt_report_windows.h"

namespace portiva {
class RunnerContext;
class cApplication;
}  // namespace portiva

namespace portiva::report {

class RunnerReports {
  public:
    RunnerReports(RunnerContext& context, cApplication& app, QMainWindow* mainWindow);
    ~RunnerReports();
    RunnerReports(const RunnerReports&) = delete;
    RunnerReports& operator=(const RunnerReports&) = delete;

  private:
    cApplication& app_;
    QtLayoutEngine engine_;
    QtReportWindows windows_;
};

}  // namespace portiva::report
