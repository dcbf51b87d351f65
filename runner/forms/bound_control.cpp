/*
 * Resolves field names against the open work areas and asks a form's controls whether their own
 * bindings hold.
 */
#include "runner/forms/bound_control.h"

#include <QWidget>

#include "runner/forms/form_context.h"
#include "xbase/session/session.h"

namespace portiva {

// Looks at the form itself first, then at its children at every depth, and stops at the first
// error, so one failed form gives one report.
bool checkBindings(QWidget& form, const FormContext& context) {
    auto controls = form.findChildren<QWidget*>();
    controls.prepend(&form);
    for (QWidget* w : controls) {
        const auto* bound = dynamic_cast<const BoundControl*>(w);
        if (!bound) continue;
        if (const auto error = bound->bindingError()) {
            // A control named `datagrid` is reported as "DATAGRID.INIT".
            context.reportError(*error, (w->objectName().toUpper() + ".INIT").toStdString());
            return false;
        }
    }
    return true;
}

// Only the first dot separates: "kunde.name" gives the alias "kunde" and the field "name"; without
// a dot the session's current area is used.
std::pair<xbase::WorkArea*, std::string> boundField(xbase::Session& session, const QString& name) {
    const std::string column = name.trimmed().toStdString();
    const std::size_t dot = column.find('.');
    xbase::WorkArea* area =
        dot == std::string::npos ? &session.current() : session.area(column.substr(0, dot));
    const std::string field = dot == std::string::npos ? column : column.substr(dot + 1);
    if (!area) {
        throw xbase::Error(xbase::err::kAliasNotFound,
                           "Alias '" + column.substr(0, dot) + "' nicht gefunden");
    }
    area->fieldIndex(field);  // the engine's error 12 for a field that is not there
    return {area, field};
}

}  // namespace portiva
