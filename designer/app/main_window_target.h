// The designer program's automation target: what the automation object asks of the program,
// carried out by the main window, the preview and the print run.
//
// The save question and the opening of a template are the main window's own operations; the
// preview and the print command go through the program's dialogs. "Edit" shows the main window
// and waits, with the event loop running, until it is closed (closing asks the save question).
// The window-state operations act on the main window while it is shown; a hidden window (an
// automation start before any "Edit") stays hidden, and the modal windows come up by themselves.
//
// Borrows the main window and the dialogs, which outlive it. Main thread only.
#pragma once

#include "designer/automation/automation_target.h"

namespace plenvo {

class DesignerDialogs;
class TMainForm;

class MainWindowTarget : public AutomationTarget {
  public:
    MainWindowTarget(TMainForm& form, DesignerDialogs& dialogs) : form_(form), dialogs_(dialogs) {}

    bool QuerySave() override;
    bool OpenTemplate(const QString& fileName) override;
    void ShowPreview() override;
    void PrintLabels() override;
    void EditModal() override;
    void BringForward() override;
    void Minimise() override;
    void Restore() override;

  private:
    TMainForm& form_;
    DesignerDialogs& dialogs_;
};

}  // namespace plenvo
