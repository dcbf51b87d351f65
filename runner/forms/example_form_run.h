// The example form file examples/forms/lager.ui run as a module runs it, for its test and its
// screenshots: a `FormsWorld` with the branch table `profil` open beside the stock table (order
// IDENTNR), the file in the installation's forms folder, a main window, the application object
// (silent) with the form classes, and `goApp.DoForm("lager")`. `form` is the form shown, or
// nullptr when it could not be.
#pragma once

#include <QApplication>
#include <filesystem>

#include "runner/core/application.h"
#include "runner/forms/form_class.h"
#include "runner/forms/forms_test_support.h"
#include "runner/ui/main_window.h"
#include "runner/ui/qt_application_windows.h"

namespace portiva::testing {

struct ExampleFormRun {
    explicit ExampleFormRun(const std::string& formsDir) {
        samples::writeBranchTable(world.inst.path("profil.dbf"));
        world.runner->session().use(world.inst.path("profil.dbf"), "profil");
        world.runner->session().select("prolag");
        world.stock().indexes().setOrder("IDENTNR");
        world.stock().goTop();
        world.inst.makeDir("FORMS");
        std::filesystem::copy_file(formsDir + "lager.ui", world.inst.path("FORMS/lager.ui"));
        world.runner->globals().formdir = world.inst.path("FORMS/");
        installFormClasses(windows, world.context);
        app.lsilent = true;
        world.context.app = &app;
        if (app.DoForm("lager")) form = topLevel("Lager");
    }
    ~ExampleFormRun() { app.ReleaseForms(); }

    static QWidget* topLevel(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
        }
        return nullptr;
    }

    FormsWorld world;
    PortivaMainWindow main{MainWindowOptions{}};
    QtApplicationWindows windows{&main};
    cApplication app{*world.runner, *world.errors, windows};
    QWidget* form = nullptr;
};

}  // namespace portiva::testing
