/*
 * Turns the command line into start settings: options are read only until the first text arrives,
 * then up to three texts are kept and the first two decide `nots` and `word`.
 */
#include "runner/app/start_parameters.h"

#include "runner/util/byte_text.h"

namespace portiva {

StartParameters readStartParameters(const std::vector<std::string>& arguments) {
    StartParameters p;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (texts.empty() && (a == "--help" || a == "-h")) {
            p.help = true;
        } else if (texts.empty() && a == "--base" && i + 1 < arguments.size()) {
            // The ++i consumes the folder name; a `--base` with nothing after it fails the test
            // above and is kept as a text.
            p.baseDirectory = arguments[++i];
        } else if (texts.size() < 3) {
            texts.push_back(a);
        }
    }
    if (texts.empty()) return p;
    p.nots = upper(texts[0]).starts_with("NOTS");
    p.word = p.nots && texts.size() > 1 ? texts[1] : texts[0];
    return p;
}

Transfer transferOf(const std::string& word) {
    const std::string w = upper(word);
    if (w.starts_with("IMPORT")) return Transfer::Import;
    if (w.starts_with("EXPORT")) return Transfer::Export;
    return Transfer::None;
}

}  // namespace portiva
