/*
 * Builds a layout's path in three steps: choose the base, add the extension where the caller's
 * rule asks for it, then match the last part against the disk without regard to case. The
 * extension has to be settled before that lookup, which needs the complete file name.
 */
#include "runner/core/layout_path.h"

#include <cctype>

#include "runner/core/directory_tree.h"
#include "runner/core/runner_context.h"
#include "runner/util/byte_text.h"

namespace portiva {

bool hasDrive(const std::string& name) {
    return name.size() >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) &&
           name.compare(1, 2, ":\\") == 0;
}

namespace {

// The rules differ once the folder holds a period: for "/data/v1.2/" and "umsatz",
// WhenPathHasNoPeriod adds nothing, while WhenNameHasNoPeriod adds the extension.
bool needsExtension(const std::string& folder, const std::string& name,
                    const std::string& extension, AppendExtension rule) {
    switch (rule) {
        case AppendExtension::WhenPathHasNoPeriod:
            return (folder + name).find('.') == std::string::npos;
        case AppendExtension::WhenNameHasNoPeriod:
            return name.find('.') == std::string::npos;
        // Searches the whole name, not only its end, so "liste.frx.old" counts as holding ".FRX".
        case AppendExtension::UnlessNameHoldsIt:
            return upper(name).find(upper(extension)) == std::string::npos;
    }
    return false;
}

std::string slashes(std::string path) {
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    return path;
}

}  // namespace

std::string layoutFile(const RunnerContext& context, const std::string& name,
                       const std::string& folder, const std::string& extension,
                       AppendExtension rule) {
    const bool own = hasDrive(name) || name.starts_with('/');
    // Left empty for a name with its own root, so the period test then sees the name alone.
    const std::string dir = own ? std::string() : folder;
    std::string full = own ? context.drives().map().mapPath(name) : dir + slashes(name);
    if (needsExtension(dir, name, extension, rule)) full += extension;
    const std::size_t slash = full.rfind('/');
    if (slash == std::string::npos) return full;
    return findNoCase(full.substr(0, slash + 1), full.substr(slash + 1));
}

}  // namespace portiva
