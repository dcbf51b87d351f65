// The data-and-automation part of the designer's start-up: the option `--data DIR` selects the
// database record source over the stock table of that data directory; a registration start
// writes or removes the session service file and ends the program; an automation start serves
// the class on the session bus until its host is done.
//
// Used by the designer's main() (and by test servers built like it). Borrows everything it is
// given; main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "designer/model/start_mode.h"

namespace plenvo {

class AutomationServer;

// Takes `--data DIR` (or `--data=DIR`) out of the arguments, so that the rest are the start
// switches and template file; `dataDir` is then the directory (empty without the option). False,
// with the reason, when the option has no directory.
bool takeDataOption(QStringList& args, QString& dataDir, QString* error);

// For `-REGSERVER` and `-UNREGSERVER`: does the registration for the program at `programPath`
// and gives the exit code (a failure is reported on stderr); nothing for the other modes.
std::optional<int> runRegistration(StartMode mode, const QString& programPath);

// For `-AUTOMATION`: starts the server (the application is not ended by its last window closing,
// since the main window stays hidden); false with the reason on stderr.
bool startAutomation(AutomationServer& server);

}  // namespace plenvo
