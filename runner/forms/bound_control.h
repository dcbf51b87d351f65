// Controls bound to a table field by name, and the check a form makes of them when it is
// created.
//
// A bound control names its field in a property that a form file sets after the control was
// built, so the binding can only be checked once the whole form exists: `checkBindings` asks
// every bound control of the form, and the first that names a field that does not exist has
// its error reported to the global handler. A form that fails the check is not shown.
// GUI thread only.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "xbase/base/error.h"

class QString;
class QWidget;

namespace xbase {
class Session;
class WorkArea;
}  // namespace xbase

namespace portiva {

struct FormContext;

class BoundControl {
  public:
    virtual ~BoundControl() = default;
    // The engine's error when the bound field does not exist; nothing when it does.
    virtual std::optional<xbase::Error> bindingError() const = 0;
};

// False when a bound control of the form failed; its error went to the global handler.
bool checkBindings(QWidget& form, const FormContext& context);

// The work area and field that a control names, as "field" of the session's current area or
// "alias.field". Throws the engine's error when the alias is not open or the field not there.
std::pair<xbase::WorkArea*, std::string> boundField(xbase::Session& session, const QString& name);

}  // namespace portiva
