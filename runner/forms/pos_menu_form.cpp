/*
 * Lays out twelve buttons in a fixed grid and turns plain function keys into clicks on them. Pixel
 * positions and key numbers both follow from the button index, so no lookup table is needed.
 */
#include "runner/forms/pos_menu_form.h"

#include <QKeyEvent>

namespace portiva {

namespace {

constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr int kWidth = 170;
constexpr int kHeight = 35;

// The button a key clicks (1 … 12), 0 for none.
int buttonOfKey(int key) {
    if (key == Qt::Key_Escape) return 1;
    // F2 gives 2 and F12 gives 12, because Qt numbers the function keys consecutively.
    if (key >= Qt::Key_F2 && key <= Qt::Key_F12) return key - Qt::Key_F1 + 1;
    return 0;
}

}  // namespace

PosMenuForm::PosMenuForm(FormContext& context, QWidget* parent) : workform(context, parent) {
    setObjectName(QStringLiteral("PosMenuForm"));
    for (int i = 0; i < 12; ++i) {
        auto* b = new PosMenuBut(context, this);
        b->setObjectName(QStringLiteral("PosMenuBut%1").arg(i + 1));
        const int key = i == 0 ? 0 : i + 1;
        b->setPicture(i == 0 ? QStringLiteral("ESC.ICO") : QStringLiteral("F%1.ICO").arg(key),
                      functionKeyLabel(key));
        // Button 6 has i = 5, so column 1 and row 1: x = 12 + 178 = 190, y = 12 + 43 = 55.
        b->move(kMargin + (i % 4) * (kWidth + kGap), kMargin + (i / 4) * (kHeight + kGap));
        buttons_[i] = b;
    }
    buttons_[0]->setDefault(true);
    // 24 + 680 + 24 = 728 wide, 24 + 105 + 16 = 145 high.
    resize(2 * kMargin + 4 * kWidth + 3 * kGap, 2 * kMargin + 3 * kHeight + 2 * kGap);
}

bool PosMenuForm::previewKey(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        return false;
    }
    if (event->key() == Qt::Key_F1) return true;
    const int number = buttonOfKey(event->key());
    if (number == 0) return false;
    PosMenuBut* b = button(number);
    if (b->isEnabled()) {
        b->setFocus();
        b->click();
    }
    return true;
}

}  // namespace portiva
