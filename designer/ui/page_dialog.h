// The page setup dialog `TPageDialog` (caption "Vorlage einrichten").
//
// Edits the geometry of the template in the context's `tPageDat`: the label size, the labels'
// arrangement on the sheet (margins, counts across and down, gaps), the print order and the cut
// marks, all lengths in millimetres. "Seitenformat" lets the user pick the paper through the
// platform's page setup dialog (the `PageSetupPort`, borrowed), takes the margins chosen there
// and warns when the labels do not fit on that paper. OK refuses a label size outside 5 to 250 mm
// with a message, otherwise writes `tPageDat` and sets the store's `Modified`; Cancel leaves both
// untouched. Messages go through the context's message port. Created once and reused.
// GUI thread only.
#pragma once

#include <QDialog>

#include "page_setup_port.h"

class QPushButton;
class QSpinBox;

namespace plenvo {

class DesignerContext;
class PageSetupPort;
class TFloatEdit;
class TRadioGroup;
class TSheetCatalogDialog;
struct LabelSheet;

class TPageDialog : public QDialog {
    Q_OBJECT
  public:
    TPageDialog(DesignerContext& context, PageSetupPort& pageSetup, QWidget* parent = nullptr);

    bool ExecPageDialog(bool isNew);
    void confirm();
    // "Seitenformat".
    void choosePaper();
    // "Bogen-Katalog": a sheet from the catalogue fills the fields.
    void chooseSheet();
    // The fields from a sheet of the catalogue; its paper becomes the current printer's paper.
    void applySheet(const LabelSheet& sheet);
    TSheetCatalogDialog* catalog() const { return catalog_; }

  private:
    void fill(bool isNew);
    // The fit message when the labels as entered reach past the paper less its right and
    // bottom margins.
    void warnUnlessFits(const PaperSetup& setup);
    QWidget* labelSizeGroup();
    QWidget* arrangementGroup();

    DesignerContext& context_;
    PageSetupPort& pageSetup_;
    TFloatEdit* LabSizeX;
    TFloatEdit* LabSizeY;
    TFloatEdit* PageOfsX;
    TFloatEdit* PageOfsY;
    TFloatEdit* GapX;
    TFloatEdit* GapY;
    QSpinBox* LabCntX;
    QSpinBox* LabCntY;
    TRadioGroup* RadioGroup1;
    TRadioGroup* RadioGroup2;
    QPushButton* Button1;
    QPushButton* Button2;  // "Bogen-Katalog"
    TSheetCatalogDialog* catalog_;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

}  // namespace plenvo
