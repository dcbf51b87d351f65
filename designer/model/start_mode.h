// How the designer was started, from its command line.
//
// A user start may name a template file to open; the automation system starts the program with
// "AUTOMATION" or "EMBEDDING", and registration with "REGSERVER" or "UNREGSERVER" — each switch
// with
// "/" or "-" in front, in any case.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace plenvo {

enum class StartMode { User, Automation, Register, Unregister };

struct StartOptions {
    StartMode mode = StartMode::User;
    QString templateFile;  // the first argument of a user start, if any
};

// From the arguments after the program name.
StartOptions parseStartOptions(const QStringList& args);

}  // namespace plenvo
