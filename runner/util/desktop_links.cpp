/*
 * Turns an address or a file path into a URL and hands it to the UI port, translating the outcome
 * into the shell's result numbers. `ShowEmail` builds a mailto address and sends it through
 * `GoUrl`, where its scheme lets it bypass the drive map and the file check.
 */
#include "runner/util/desktop_links.h"

#include <sys/stat.h>

#include <filesystem>

#include "runner/util/byte_text.h"
#include "runner/util/web_names.h"

namespace portiva {
namespace {

constexpr int kOpened = 42;
constexpr int kFileNotFound = 2;
constexpr int kNoAssociation = 31;

// A scheme starts with a letter; digits, "+", "-" and "." may follow. Anything else before the
// first colon makes the target a path.
bool hasScheme(const std::string& target) {
    const auto colon = target.find(':');
    if (colon == std::string::npos || colon < 2) return false;  // "C:" is a drive
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = target[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

// In a mailto address "+" stands for itself, so blanks encoded that way would reach the mail as
// plus signs.
std::string plusToBlank(std::string text) {
    for (char& c : text) {
        if (c == '+') c = ' ';
    }
    return text;
}

}  // namespace

int GoUrl(UserInterfacePort& ui, const DriveMap& drives, const std::string& target,
          const std::string& action, const std::string& directory) {
    const std::string t = trim(target);
    if (t.empty()) return -1;
    const std::string verb = upper(trim(action));
    if (!verb.empty() && verb != "OPEN" && verb != "EXPLORE") return kNoAssociation;
    std::string url = t;
    if (!hasScheme(t)) {
        std::string path = drives.mapPath(t);
        if (!path.starts_with('/')) path = drives.mapPath(directory) + "/" + path;
        // Resolves "." and ".." in the text alone, without following links on disk.
        path = std::filesystem::path(path).lexically_normal().string();
        struct stat st {};
        // Checked before the port is called, so that a missing file gives 2 instead of the general
        // 31.
        if (::stat(path.c_str(), &st) != 0) return kFileNotFound;
        url = "file://" + path;
    }
    return ui.openUrl(url) ? kOpened : kNoAssociation;
}

std::string emailAddress(const std::string& recipient, const std::string& subject,
                         const std::string& body) {
    return "mailto:" + recipient + "?Subject=" + plusToBlank(UrlEncode(subject)) +
           "&Body=" + plusToBlank(UrlEncode(body));
}

int ShowEmail(UserInterfacePort& ui, const DriveMap& drives, const std::string& recipient,
              const std::string& subject, const std::string& body, const std::string& directory) {
    return GoUrl(ui, drives, emailAddress(recipient, subject, body), "OPEN", directory);
}

}  // namespace portiva
