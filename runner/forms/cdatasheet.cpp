#include "runner/forms/cdatasheet.h"

namespace portiva {

cDataSheet::cDataSheet(FormContext& context, QWidget* parent) : QFrame(parent), context_(context) {
    setEnabled(false);
    setVisible(false);
}

void cDataSheet::Enable() {
    switchTo(true);
}

void cDataSheet::Disable() {
    switchTo(false);
}

void cDataSheet::switchTo(bool on) {
    setVisible(on);
    setEnabled(on);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setEnabled(on);
        child->setVisible(on);
    }
}

}  // namespace portiva
