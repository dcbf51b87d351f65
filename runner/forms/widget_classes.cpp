// The classes of buttons, boxes, dates, pages, inputs, filter panels and base forms in the
// registry (form_class.h), one line per class in a table such as
//
//   constexpr const char* kGroup = "Portiva Eingaben";
//   constexpr FormClass kWidgetClasses[] = {
//       {"DateBox", kGroup, &makeWidget<DateBox>},
//   };
//
// returned by `widgetClasses`.
#include "runner/forms/form_class.h"

namespace portiva {

std::span<const FormClass> widgetClasses() {
    return {};
}

}  // namespace portiva
