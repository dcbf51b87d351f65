// The static text dialog `TEdit_Text` (caption "Statischer Text").
//
// Creates and edits a static text element (`acStaticText`) in the context's `tItemDat`: the text,
// its font and orientation; the element's sizes are the text's extent on the screen. OK with an
// empty text keeps the dialog open without a message. Created once and reused (see
// text_element_dialog.h). GUI thread only.
#pragma once

#include "text_element_dialog.h"

namespace plenvo {

class TEdit_Text : public TTextElementDialog {
    Q_OBJECT
  public:
    explicit TEdit_Text(DesignerContext& context, QWidget* parent = nullptr);

    // Opens the dialog for a new element or for the current one; true when closed with OK.
    bool ExecTextDialog(bool isNew);
    // The OK button's work: writes the element and closes, or stays open on an empty text.
    void confirm();

  private:
    QPushButton* ButOK;
    QPushButton* ButAbort;
};

}  // namespace plenvo
