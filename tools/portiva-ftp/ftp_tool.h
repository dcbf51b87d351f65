// portiva-ftp: the administrator's console over `Ftp_Class` and the runner's settings file.
//
// One connection per run: get, put, dir, mkdir, rmdir or a raw command. Server, user and the
// transfer settings come from the options or the [FTP] section of the settings file; the
// password from the settings file, PORTIVA_FTP_PASSWORD or the terminal, never from the
// command line. Names on the terminal are UTF-8, the runner's are Windows-1252.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace portiva {

// 0 on success, 1 when the server or a file failed, 2 on bad usage.
int runFtpTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace portiva
