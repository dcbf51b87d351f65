/*
 * Cuts paths at the last '/' and puts names together with other extensions, working on the text
 * alone without looking at the disk. Extensions are searched for in the name only, so a dot in a
 * folder's name is never taken for one. Case is changed for a to z only, whatever the locale.
 */
#include "xbase/file/path_util.h"

#include <utility>

namespace xbase {

std::string pathFolder(std::string_view path) {
    const auto slash = path.rfind('/');
    // The slash stays with the folder, so folder plus name gives the path again: "data/a.dbf"
    // splits into "data/" and "a.dbf".
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string pathName(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string replaceExtension(std::string_view path, std::string_view ext) {
    const std::string folder = pathFolder(path);
    std::string name = pathName(path);
    const auto dot = name.rfind('.');
    // A dot in first place starts no extension: ".dbf" with ".bak" becomes ".dbf.bak". A name
    // without a dot just gets ext appended.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return folder + name + std::string(ext);
}

std::string siblingPath(std::string_view path, std::string_view ext) {
    const std::string name = pathName(path);
    const auto dot = name.rfind('.');
    // The first character after the last dot decides for the whole extension: "a.Dbf" with "fpt"
    // gives "a.FPT". Without an extension ext is used as given.
    const bool upper = dot != std::string::npos && dot + 1 < name.size() && name[dot + 1] >= 'A' &&
                       name[dot + 1] <= 'Z';
    std::string dotted(1, '.');
    dotted += upper ? upperAscii(ext) : std::string(ext);
    return replaceExtension(path, dotted);
}

std::string memoExtensionFor(std::string_view tablePath) {
    // Tables of the platform's own kinds keep their memo beside them under a kind of its own.
    static constexpr std::pair<std::string_view, std::string_view> kOwnMemos[] = {
        {"dbc", "dct"}, {"frx", "frt"}, {"lbx", "lbt"}};
    const std::string name = pathName(tablePath);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return "fpt";
    for (const auto& [table, memo] : kOwnMemos)
        if (equalsNoCase(name.substr(dot + 1), table)) return std::string(memo);
    // Results are in lower case whatever the table's case; siblingPath can fit them to it.
    return "fpt";
}

std::string baseAlias(std::string_view path) {
    std::string name = pathName(path);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return upperAscii(name);
}

static char upperChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Also keeps b[i] within b in the loop below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperChar(a[i]) != upperChar(b[i])) return false;
    return true;
}

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = upperChar(c);
    return out;
}

}  // namespace xbase
