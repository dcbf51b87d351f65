/*
 * Appends lines to the log and builds the texts for them. The text functions take time, format and
 * names as arguments; only the networkIdentification without arguments asks the system.
 */
#include "runner/core/runner_log.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "runner/core/directory_tree.h"
#include "runner/util/date_texts.h"

namespace portiva {

bool appendLogLine(const std::string& path, const std::string& line) {
    // O_APPEND puts each write at the current end of the file, even when another process has added
    // lines meanwhile.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // Text and line end are joined so that they go out in one write.
    const std::string bytes = line + "\r\n";
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    // A partial write counts as failure and is not repeated.
    return written == static_cast<ssize_t>(bytes.size());
}

std::string runnerLogPath(const RunnerGlobals& globals) {
    return findNoCase(globals.logdir, "PORTIVA.LOG");
}

std::string networkIdentification(const std::string& hostName, const std::string& userName,
                                  const std::string& clientName) {
    std::string id = hostName + " # " + userName;
    if (!clientName.empty()) id += " / " + clientName;
    return id;
}

std::string networkIdentification() {
    char host[HOST_NAME_MAX + 1] = {};
    // One byte less than the zeroed buffer is offered, so a terminator always remains; on failure
    // the name is empty.
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    std::string user;
    if (const passwd* pw = ::getpwuid(::geteuid())) user = pw->pw_name;
    // USER serves only when the account lookup gives no name.
    if (user.empty()) {
        if (const char* env = std::getenv("USER")) user = env;
    }
    const char* client = std::getenv("CLIENTNAME");
    return networkIdentification(host, user, client ? client : "");
}

std::string startLine(DateTimeMs now, xbase::DateFormat format, const std::string& word,
                      const std::string& identification) {
    // With host "K1", user "eva" and word "POS" the line ends in ": POS Start (K1 # eva)".
    return formatDateTime(now, format) + ": " + word + " Start (" + identification + ")";
}

std::string endLine(DateTimeMs now, xbase::DateFormat format, const std::string& word) {
    return formatDateTime(now, format) + ": " + word + " End ";
}

}  // namespace portiva
