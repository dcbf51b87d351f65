// The runner's start parameters: up to three texts, of which the first decides the transfer
// word. Without a first text there is none and the runner ends at once. A first text that
// begins with "NOTS" (any case) switches the per-user settings file off and, when a second
// text follows, hands the transfer word to it; otherwise the first text is the word. The word
// keeps its case (the log shows it as given); dispatching compares it in upper case and by its
// beginning ("IMPORTX" imports).
//
// Before the texts the program takes its own options: `--base DIR` (the installation's base
// folder) and `--help`. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace portiva {

struct StartParameters {
    std::optional<std::string> baseDirectory;
    bool help = false;
    bool nots = false;                // the first text begins with NOTS
    std::optional<std::string> word;  // nothing: end at once
};

StartParameters readStartParameters(const std::vector<std::string>& arguments);

enum class Transfer { None, Import, Export };
Transfer transferOf(const std::string& word);

}  // namespace portiva
