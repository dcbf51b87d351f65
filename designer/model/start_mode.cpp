/*
 * Looks through the arguments in order for one of the four switches. The first one found decides
 * the mode and leaves no template file; without one, the first argument becomes the file, even if
 * it begins with "/" or "-".
 */
#include "start_mode.h"

namespace plenvo {
namespace {

// The switch a word names, if it is one of the four.
std::optional<StartMode> switchOf(const QString& arg) {
    // The size test comes first because an empty argument has no arg[0].
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return std::nullopt;
    const QString word = arg.mid(1).toUpper();
    if (word == "AUTOMATION" || word == "EMBEDDING") return StartMode::Automation;
    if (word == "REGSERVER") return StartMode::Register;
    if (word == "UNREGSERVER") return StartMode::Unregister;
    return std::nullopt;
}

}  // namespace

StartOptions parseStartOptions(const QStringList& args) {
    StartOptions options;
    for (const QString& arg : args) {
        if (auto mode = switchOf(arg)) {
            options.mode = *mode;
            options.templateFile.clear();
            return options;
        }
    }
    if (!args.isEmpty()) options.templateFile = args.first();
    return options;
}

}  // namespace plenvo
