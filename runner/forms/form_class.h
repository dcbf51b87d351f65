// The registry of the form classes: every class of runner/forms by the name that forms and
// form files (.ui) use.
//
// A class is one row of a table: its name as a form file spells it, the widget-box group in
// Qt Designer, whether it holds other controls in Designer, and a function that builds it from
// the form context, a parent and the start arguments (as `ExecForm` passes them; empty from a
// form file). Each area keeps its own table in its own file, so that adding a class is one
// line there:
//   grid_classes.cpp    grids, headers, incremental search, navigator, data page
//   widget_classes.cpp  buttons, boxes, dates, pages, inputs, filter panels, base forms
// `makeWidget<T>` builds a class whose constructor takes (FormContext&, QWidget* parent).
// Each class should be a Q_OBJECT class of namespace portiva named exactly as its row: Qt
// Designer knows it as "portiva::<name>", checks the widget's class against that and saves the
// widget under its class's name (the test of the plugin checks every class).
//
// `installFormClasses` enters every class into the application object's registry of form
// classes (so `ExecForm("ingrid")` works) and makes the runner read form files through
// `FormLoader` (so a .ui file may use the classes by name).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "xbase/expr/value.h"

class QWidget;

namespace portiva {

struct FormContext;
class QtApplicationWindows;

struct FormArgs {
    FormContext& context;
    QWidget* parent;
    const std::vector<xbase::Value>& arguments;
};

struct FormClass {
    const char* name;   // as forms and form files spell it, e.g. "ingrid", "DateBox"
    const char* group;  // Qt Designer widget-box group
    QWidget* (*create)(const FormArgs& args);
    bool container = false;  // holds child controls in Designer
};

template <class Widget>
QWidget* makeWidget(const FormArgs& args) {
    return new Widget(args.context, args.parent);
}

std::span<const FormClass> gridClasses();
std::span<const FormClass> widgetClasses();

// Every class of both tables.
std::vector<FormClass> formClasses();
// The class of that name, compared without regard to case, with or without "portiva::" in front
// (as Qt Designer writes it); nullptr when there is none.
const FormClass* findFormClass(std::string_view name);
// "portiva::<name>", the class's C++ name.
std::string qualifiedFormClassName(const FormClass& c);

// Registers every class (upper-case name) with the application object's windows and installs
// the form-file reader; `context` must outlive `windows`.
void installFormClasses(QtApplicationWindows& windows, FormContext& context);

}  // namespace portiva
