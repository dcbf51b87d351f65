// Registration of the automation class with the session bus: the service file
// `Plenvo.PlenvoItf.service` in `$XDG_DATA_HOME/dbus-1/services` (default
// `~/.local/share/dbus-1/services`), whose `Exec` line starts the program with `-AUTOMATION`,
// so that the bus activates a server process for a host's call.
//
// Writing replaces the file through a temporary file beside it; removing a file that is not
// there succeeds. The environment is read at each call. Stateless apart from the file.
#pragma once

#include <QString>

namespace plenvo {

// The service file's full path.
QString automationServiceFile();
// The file's contents for the program at `programPath` (made absolute).
QByteArray automationServiceText(const QString& programPath);
// Writes or removes the file; false with the reason.
bool registerAutomationClass(const QString& programPath, QString* error);
bool unregisterAutomationClass(QString* error);

}  // namespace plenvo
