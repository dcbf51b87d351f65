// A runner for the tests of the form classes: a throw-away installation with its data folder,
// the runner's context with a recording UI port, the global error handler, the application
// object over Qt windows, and the form context that the controls borrow. Each test makes its
// own.
#pragma once

#include <QWidget>
#include <memory>

#include "runner/core/application.h"
#include "runner/core/error_handler.h"
#include "runner/core/runner_context.h"
#include "runner/forms/form_context.h"
#include "runner/ui/qt_application_windows.h"
#include "runner/util/recording_user_interface.h"
#include "tests/support/test_installation.h"

namespace portiva {

struct FormRunner {
    samples::TestInstallation inst;
    RunnerContext context{options(inst)};
    RecordingUserInterface& ui = static_cast<RecordingUserInterface&>(context.ui());
    ErrorHandling errors{context.globals(), ui, "PORTIVA"};
    QWidget main;
    QtApplicationWindows windows{&main};
    cApplication app{context, errors, windows};
    FormContext forms;

    FormRunner() {
        forms.runner = &context;
        forms.errors = &errors;
        forms.app = &app;
        inst.makeDir("daten");
        context.globals().datdir = inst.path("daten/");
        errors.SetErrShow();
    }

    static RunnerOptions options(const samples::TestInstallation& inst) {
        RunnerOptions o;
        o.baseDirectory = inst.base();
        o.regional = RegionalSettings{};
        o.sessionSequenceFile = inst.path("session.seq");
        return o;
    }
};

}  // namespace portiva
