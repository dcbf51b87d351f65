// What the automation object asks of the designer program: the main window's save question and
// template opening, the preview, the print command, the main window shown modally for editing,
// and the application's window state.
//
// The program implements it over its main window, preview and print run; tests implement it
// with fakes. The automation object borrows the target, which outlives it. Every operation runs
// on the main thread while a host's call waits; the modal ones return when their window closes.
#pragma once

#include <QString>

namespace plenvo {

class AutomationTarget {
  public:
    virtual ~AutomationTarget() = default;

    // Asks whether a modified template may be saved or dropped; false when the user declines.
    virtual bool QuerySave() = 0;
    // Opens the template, builds and draws its design surface; false when it cannot be opened
    // (the store has then told the user).
    virtual bool OpenTemplate(const QString& fileName) = 0;
    // The preview window, modal until closed.
    virtual void ShowPreview() = 0;
    // The print command of the print run.
    virtual void PrintLabels() = 0;
    // The main window, modal until closed (closing asks the save question).
    virtual void EditModal() = 0;
    // Minimise, restore, bring to the front and make the foreground window.
    virtual void BringForward() = 0;
    virtual void Minimise() = 0;
    // Restore after a minimise and make the main window the foreground window.
    virtual void Restore() = 0;
};

}  // namespace plenvo
