/*
 * Builds the mount command of a drive letter from the settings and runs it, with the credentials
 * on standard input.
 */
#include "runner/util/share_mount.h"

#include <sstream>

namespace portiva {
namespace {

// The search goes on behind the inserted text, so a replacement that contains the placeholder
// cannot loop for ever.
void replaceAll(std::string& word, const std::string& from, const std::string& to) {
    for (auto at = word.find(from); at != std::string::npos; at = word.find(from, at + to.size()))
        word.replace(at, from.size(), to);
}

}  // namespace

std::vector<std::string> mountCommandFor(const DriveMap& map, char letter) {
    const auto share = map.share(letter);
    if (!share) return {};
    const std::string dir = map.folder(letter).value_or("");
    std::vector<std::string> words;
    std::istringstream in(map.mountCommand());
    // The template is split before anything is put in, so an address or folder with blanks stays
    // one argument.
    for (std::string w; in >> w;) {
        replaceAll(w, "{share}", share->url());
        replaceAll(w, "{dir}", dir);
        words.push_back(w);
    }
    return words;
}

bool mountShare(SystemAccess& system, const DriveMap& map, char letter) {
    const std::vector<std::string> argv = mountCommandFor(map, letter);
    const auto share = map.share(letter);
    if (argv.empty() || !share) return false;
    // An empty domain still sends its own line, which keeps the password third.
    const std::string input =
        share->user.empty() ? std::string()
                            : share->user + "\n" + share->domain + "\n" + share->password + "\n";
    const ProgramResult r = system.commands().run(argv, input, system.mountTimeoutMs);
    return r.finished && r.exitCode == 0;
}

}  // namespace portiva
