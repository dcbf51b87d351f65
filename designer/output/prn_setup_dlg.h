// The printer setup dialog `TPrnSetupDlg` (caption "Drucker-Einstellungen"): which printer the
// template prints on, and how much of that choice it remembers.
//
// "Drucker-Einrichtung" opens the platform's printer setup (printer, paper, orientation), whose
// choice becomes the current printer at once. The radio group " mit Vorlage speichern: " maps
// onto the two store flags of the printer settings ("Nur Papier-Orientierung" neither, "Drucker
// und Papier-Orientierung" the printer's names, "Drucker und alle Einstellungen" names and the
// device-mode block); the check boxes are the pause before every page and printing without the
// dialog. Each opening shows the settings of `tPrndat`; OK captures the current printer into it
// and stores the choices; Cancel leaves it as it was (a printer picked meanwhile stays current).
// The dialog does not mark the template as modified.
//
// The platform's setup dialog is a function, so that tests can stand in for it; `qtPrinterSetup`
// gives the program's one, a `QPrintDialog` on the printer service's current QPrinter. The dialog
// borrows the designer's context and owns its controls (Qt parent ownership). Created once and
// reused. GUI thread only.
#pragma once

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace plenvo {

class DesignerContext;

// Shows the platform's printer setup over `parent`.
using PrinterSetup = std::function<void(QWidget* parent)>;

// The platform's printer setup on a QPrinter: a print dialog for printer, paper and orientation
// that prints nothing; an accepted choice is the printer's setting at once.
PrinterSetup qtPrinterSetup(QPrinter& printer);

class TPrnSetupDlg : public QDialog {
    Q_OBJECT
  public:
    TPrnSetupDlg(DesignerContext& context, PrinterSetup setup, QWidget* parent = nullptr);

    QPushButton* SetupBtn;
    QGroupBox* RadioGroup1;
    QRadioButton* Choice[3];
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // The choice of the radio group, 0 to 2.
    int ItemIndex() const;
    void setItemIndex(int index);

    // Fills the controls from the printer settings; every opening does this.
    void Activate();
    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    DesignerContext& context_;
    PrinterSetup setup_;
    QButtonGroup* choices_;
};

}  // namespace plenvo
