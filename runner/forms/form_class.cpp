/*
 * Joins the two class tables into one registry and connects it to the application windows. Forms
 * started by name go through the registered creators, form files through a `FormLoader`, and both
 * paths refuse a form whose bindings fail.
 */
#include "runner/forms/form_class.h"

#include <QFile>
#include <QWidget>
#include <algorithm>
#include <cctype>

#include "runner/forms/bound_control.h"
#include "runner/forms/form_loader.h"
#include "runner/ui/qt_application_windows.h"

namespace portiva {

namespace {

constexpr std::string_view kNamespace = "portiva::";

bool sameName(std::string_view a, std::string_view b) {
    // Names of different length are never equal. The casts matter because `toupper` is undefined
    // for negative `char` values.
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

std::string upperName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::vector<FormClass> formClasses() {
    std::vector<FormClass> all(gridClasses().begin(), gridClasses().end());
    all.insert(all.end(), widgetClasses().begin(), widgetClasses().end());
    return all;
}

std::string qualifiedFormClassName(const FormClass& c) {
    return std::string(kNamespace) + c.name;
}

const FormClass* findFormClass(std::string_view name) {
    // Only this exact spelling of the prefix is removed; the rest is compared without regard to
    // case.
    if (name.starts_with(kNamespace)) name.remove_prefix(kNamespace.size());
    for (auto table : {gridClasses(), widgetClasses()}) {
        for (const FormClass& c : table) {
            // Points into the table itself, not into a copy as `formClasses` returns. On a
            // duplicate name the grid table wins.
            if (sameName(c.name, name)) return &c;
        }
    }
    return nullptr;
}

void installFormClasses(QtApplicationWindows& windows, FormContext& context) {
    for (const FormClass& c : formClasses()) {
        // Copied because `c` lies in a temporary vector that is gone after the loop, while the
        // lambda lives on.
        auto create = c.create;
        windows.registerFormClass(upperName(c.name),
                                  [&context, create](const std::vector<xbase::Value>& arguments) {
                                      QWidget* form = create(FormArgs{context, nullptr, arguments});
                                      if (form && !checkBindings(*form, context)) {
                                          delete form;
                                          // The cast gives both returns the same type, which the
                                          // lambda's deduced return type requires.
                                          return static_cast<QWidget*>(nullptr);
                                      }
                                      return form;
                                  });
    }
    windows.setFormFileReader([&context](QFile& file, QString& error) -> QWidget* {
        // A new loader for each file, so nothing carries over between files.
        FormLoader loader(context);
        return loader.loadForm(file, error);
    });
}

}  // namespace portiva
