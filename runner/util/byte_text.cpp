/*
 * Trims, pads and compares byte strings, taking one byte as one character. Upper-casing and the
 * comparison both go through upperChar, so they follow the same case rules.
 */
#include "runner/util/byte_text.h"

#include "xbase/base/codepage.h"

namespace portiva {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result points into the caller's bytes and is valid only as long as they are.
std::string_view trimView(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string trim(std::string_view text) {
    return std::string(trimView(text));
}

std::string ltrim(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return std::string(text);
}

std::string rtrim(std::string_view text) {
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

char upperChar(char c) {
    // Goes through the unsigned type, since bytes above 0x7F are negative where char is signed.
    return static_cast<char>(xbase::upper1252(static_cast<std::uint8_t>(c)));
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = upperChar(c);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // upperChar turns one byte into one byte, so texts of different length cannot match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upperChar(a[i]) != upperChar(b[i])) return false;
    }
    return true;
}

std::string fitted(std::string_view text, std::size_t width) {
    // Width 4 turns "AB" into "AB" plus two blanks; width 3 turns "ABCDE" into "ABC".
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (!isBlank(c)) out += c;
    }
    return out;
}

}  // namespace portiva
