#include "runner/forms/bound_control.h"

#include <QWidget>

#include "runner/forms/form_context.h"

namespace portiva {

bool checkBindings(QWidget& form, const FormContext& context) {
    auto controls = form.findChildren<QWidget*>();
    controls.prepend(&form);
    for (QWidget* w : controls) {
        const auto* bound = dynamic_cast<const BoundControl*>(w);
        if (!bound) continue;
        if (const auto error = bound->bindingError()) {
            context.reportError(*error, (w->objectName().toUpper() + ".INIT").toStdString());
            return false;
        }
    }
    return true;
}

}  // namespace portiva
