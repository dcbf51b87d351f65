// `PosMenuForm`: the function-key menu of the cash-point screens.
//
// Twelve `PosMenuBut` buttons in three rows of four: the first with the picture "ESC.ICO"
// (default and cancel button), the others "F2.ICO" … "F12.ICO". Only without Shift, Ctrl or
// Alt: Escape focuses and clicks the first button when it is enabled (the key is consumed
// either way), F1 does nothing, F2 … F12 focus and click buttons 2 … 12. A module gives the
// buttons their captions and actions. GUI thread only.
#pragma once

#include <array>

#include "runner/forms/base_forms.h"
#include "runner/forms/function_keys.h"

namespace portiva {

class PosMenuForm : public workform {
    Q_OBJECT

  public:
    explicit PosMenuForm(FormContext& context, QWidget* parent = nullptr);
    // Button 1 … 12.
    PosMenuBut* button(int number) const { return buttons_.at(number - 1); }

  protected:
    bool previewKey(QKeyEvent* event) override;

  private:
    std::array<PosMenuBut*, 12> buttons_{};
};

}  // namespace portiva
