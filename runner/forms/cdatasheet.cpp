#include "runner/forms/cdatasheet.h"

#include "runner/forms/basegrid.h"
#include "runner/forms/ingrid.h"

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
    // The page's own controls: the parts inside them (a closed drop-down list, a hidden entry
    // box) keep what their control decides, and a grid's column box stays inside its grid.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) continue;
        child->setEnabled(on);
        const auto* box = qobject_cast<const ingrid*>(child);
        if (!box || !box->grid()) child->setVisible(on);
    }
}

}  // namespace portiva
