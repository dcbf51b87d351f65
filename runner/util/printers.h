// `PrnInstalled`: is a printer of that name installed? The CUPS destinations (printers and
// classes, with their instances "name/instance") of the server the client library talks to
// (CUPS_SERVER or the client configuration), compared trimmed and without regard to case.
// A server that cannot be reached has no printers.
#pragma once

#include <string_view>

namespace portiva {

bool PrnInstalled(std::string_view name);

}  // namespace portiva
