/*
 * Passes automation requests on to the main window or the dialogs, adding only the visibility
 * checks and the nested event loop that an edit request waits in.
 */
#include "main_window_target.h"

#include <QEventLoop>

#include "designer/ui/designer_dialogs.h"
#include "designer/ui/main_form.h"

namespace plenvo {

bool MainWindowTarget::QuerySave() {
    return form_.QuerySave();
}

bool MainWindowTarget::OpenTemplate(const QString& fileName) {
    return form_.OpenTemplate(fileName);
}

void MainWindowTarget::ShowPreview() {
    dialogs_.ShowPreview();
}

void MainWindowTarget::PrintLabels() {
    dialogs_.PrintLabels();
}

void MainWindowTarget::EditModal() {
    QEventLoop loop;
    // Connected before the show calls because quit() does nothing on a loop not yet running; the
    // visibility test below covers a window already closed again by then.
    QObject::connect(&form_, &TMainForm::closed, &loop, &QEventLoop::quit);
    form_.showNormal();
    form_.raise();
    form_.activateWindow();
    if (form_.isVisible()) loop.exec();
}

void MainWindowTarget::BringForward() {
    if (form_.isHidden()) return;
    form_.showNormal();
    form_.raise();
    form_.activateWindow();
}

void MainWindowTarget::Minimise() {
    if (!form_.isHidden()) form_.showMinimized();
}

void MainWindowTarget::Restore() {
    BringForward();
}

}  // namespace plenvo
