/*
 * Splits the pattern at its last slash, compares the folder's entries with the name part and
 * returns sorted paths; a folder that cannot be opened gives an empty list.
 */
#include "runner/util/file_match.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>

namespace portiva {

std::vector<std::string> matchingFiles(const std::string& pattern, bool filesOnly) {
    const auto slash = pattern.rfind('/');
    const std::string dir = slash == std::string::npos ? "./" : pattern.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::vector<std::string> matches;
    if (name.empty()) return matches;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            if (::fnmatch(name.c_str(), e->d_name, FNM_CASEFOLD | FNM_PERIOD) == 0) {
                matches.emplace_back(e->d_name);
            }
        }
        ::closedir(d);
    }
    std::sort(matches.begin(), matches.end());
    std::vector<std::string> paths;
    for (const std::string& m : matches) {
        struct stat st {};
        const std::string path = (slash == std::string::npos ? std::string() : dir) + m;
        // stat follows symbolic links: a link to a regular file counts, a dangling one drops out.
        if (!filesOnly || (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))) {
            paths.push_back(path);
        }
    }
    return paths;
}

}  // namespace portiva
