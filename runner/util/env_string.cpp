/*
 * Works from left to right and copies inserted values straight to the output, so a "%" inside a
 * variable's value starts no further expansion.
 */
#include "runner/util/env_string.h"

#include <cstdlib>

namespace portiva {

std::string ExpEnvString(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto open = text.find('%', pos);
        const auto close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, open - pos));
        const std::string name(text.substr(open + 1, close - open - 1));
        // For "%%" the name is empty and counts as not set, so both signs stay.
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value) {
            out += value;
            pos = close + 1;
        } else {
            // Keep the first "%" and look again from the second one.
            out += '%';
            out.append(name);
            pos = close;
        }
    }
    // The cut comes after expansion, so inserted values count towards the limit.
    return out.substr(0, 254);
}

}  // namespace portiva
