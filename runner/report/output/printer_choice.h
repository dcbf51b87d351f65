// Which printer a run goes to: the printer dialog, or, without a display (the runner started
// by a scheduler on the offscreen platform), the system's default printer without asking.
//
// `choosePrinter` sets the printer up and answers true, or false when the user cancelled the
// dialog, or when without a display there is no default printer (then nothing is printed). The job
// title is the caller's. GUI thread only.
#pragma once

#include <QPrinter>
#include <functional>

class QWidget;

namespace portiva::report {

using PrinterChoice = std::function<bool(QPrinter& printer, QWidget* parent)>;

bool choosePrinter(QPrinter& printer, QWidget* parent);

// True when no one can answer a dialog: the offscreen or minimal platform.
bool headlessPlatform();

}  // namespace portiva::report
