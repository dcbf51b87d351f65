// portiva-mail: sending a message and looking into a mailbox at the console, over `MailClass`
// and the runner's settings file.
//
// `send` composes a plain or an HTML message (with embedded images, an alternative text and
// attachments) and sends it by SMTP; `check` prints the number of messages of a POP3 or IMAP
// box and the date, sender and subject of each. Servers, users and TLS come from the options
// or the [MAIL] section of the settings file; passwords from the settings file, the
// environment or the terminal, never from the command line. Files and the terminal are
// UTF-8, the library's texts Windows-1252.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace portiva {

// 0 on success, 1 when a server or a file failed, 2 on bad usage.
int runMailTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace portiva
