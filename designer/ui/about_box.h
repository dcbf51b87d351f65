// The about box `TAboutBox` (caption "Info").
//
// Shows the product name, the edition, the program's version, the operating system and the
// machine's physical memory; the three variable lines are filled when the box is created.
// Unlike the other dialogs it is created anew for every "&Info" command (`ShowAboutBox`), shown
// modally and destroyed when closed. GUI thread only.
#pragma once

#include <QDialog>

class QLabel;

namespace plenvo {

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent = nullptr);

  private:
    QLabel* Vers;
    QLabel* OS;
    QLabel* PhysMem;
};

// Creates the box, shows it modally and destroys it.
void ShowAboutBox(QWidget* parent);

}  // namespace plenvo
