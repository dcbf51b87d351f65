// The file of a report or label layout as the output procedures name it.
//
// A name with a drive ("X:\…" : a letter, ":" and "\" from its first position) is read through
// the settings file's drive map; a name beginning with "/" is used as it is; any other name is
// taken inside the layout folder, its backslashes as folder separators. The extension rule is
// the caller's (each output procedure has its own), and the last part of the path is found in
// any letter case, so that a layout saved as "UMSATZ.FRX" answers to "umsatz".
#pragma once

#include <string>

namespace portiva {

class RunnerContext;

enum class AppendExtension {
    WhenPathHasNoPeriod,  // folder and name together hold no "."
    WhenNameHasNoPeriod,  // the name as given holds no "."
    UnlessNameHoldsIt,    // the upper-cased name does not contain the extension
};

std::string layoutFile(const RunnerContext& context, const std::string& name,
                       const std::string& folder, const std::string& extension,
                       AppendExtension rule);

// True for a name with a drive: a letter, ":" and "\" from its first position.
bool hasDrive(const std::string& name);

}  // namespace portiva
