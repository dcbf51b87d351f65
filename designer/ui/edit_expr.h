// The expression text dialog `TEdit_Expr` (caption "dynamischer Textausdruck").
//
// Creates and edits an expression element (`acExpression`) in the context's `tItemDat`: the
// expression, its font, orientation and alignment, and the width of the box the value is drawn
// in ("Breite des Schriftzuges", millimetres, at least 1). The box's extent along the text is that
// width, across it the height of the expression text on the screen. A double-click in the
// expression field lets the record source edit it. OK with an empty expression or a width below
// 1 mm keeps the dialog open without a message. Created once and reused (see
// text_element_dialog.h). GUI thread only.
#pragma once

#include "text_element_dialog.h"

namespace plenvo {

class TFloatEdit;

class TEdit_Expr : public TTextElementDialog {
    Q_OBJECT
  public:
    explicit TEdit_Expr(DesignerContext& context, QWidget* parent = nullptr);

    bool ExecExprDialog(bool isNew);
    void confirm();

  private:
    void activateExpr(bool isNew);

    TRadioGroup* AlignBox;
    TFloatEdit* StrWidth;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

}  // namespace plenvo
