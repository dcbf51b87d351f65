// The pictures of the example form's input classes, for portiva-form-screens: the sale-period
// panel with the month window of its date box open, the size dialog over a few size scales,
// and the function-key menu of the cash-point screens.
#pragma once

#include <QString>

class QWidget;

namespace portiva::testing {
struct ExampleFormRun;
}

namespace screens {

// Takes the picture of the widget once it has settled; the paths go to standard output.
void shoot(QWidget& w, const QString& dir, const QString& name);

// Writes the pictures of the input classes into `dir`; false when a class is missing.
bool shootInputClasses(portiva::testing::ExampleFormRun& example, const QString& dir);

}  // namespace screens
