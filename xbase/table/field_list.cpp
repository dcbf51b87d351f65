/*
 * Turns a text such as "n N(6,2), c V(10) null" into field specs. parseFieldList cuts the text at
 * the commas outside parentheses, and parseEntry reads each piece from left to right: name, type
 * letter, optional length and decimals, then option words. Whatever does not fit this pattern ends
 * in a syntax error.
 */
#include "xbase/table/field_list.h"

#include <cctype>
#include <string>

#include "xbase/base/error.h"
#include "xbase/file/path_util.h"

namespace xbase {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

[[noreturn]] void bad(std::string_view entry) {
    throw Error(err::kSyntax, "Ungültige Feldangabe: \"" + std::string(entry) + "\"");
}

// At most five digits are taken, so v stays below 100000 and cannot overflow. The whole entry is
// passed along for the error text.
int number(std::string_view s, std::string_view entry) {
    s = trim(s);
    if (s.empty() || s.size() > 5) bad(entry);
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') bad(entry);
        v = v * 10 + (c - '0');
    }
    return v;
}

FieldSpec parseEntry(std::string_view entry) {
    std::string_view rest = trim(entry);
    FieldSpec f;
    std::size_t i = 0;
    while (i < rest.size() && !std::isspace(static_cast<unsigned char>(rest[i])))
        ++i;
    f.name = std::string(rest.substr(0, i));
    rest = trim(rest.substr(i));
    if (f.name.empty() || rest.empty()) bad(entry);
    // Only one letter is the type. In "CHAR(10)" the rest, "HAR(10)", is then read as an option
    // word and refused.
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    rest = trim(rest.substr(1));
    if (!rest.empty() && rest[0] == '(') {
        const auto close = rest.find(')');
        if (close == std::string_view::npos) bad(entry);
        const std::string_view inner = rest.substr(1, close - 1);
        const auto comma = inner.find(',');
        // Without a comma, substr takes all of inner as the length and the decimals keep their
        // default.
        f.length = number(inner.substr(0, comma), entry);
        if (comma != std::string_view::npos) f.decimals = number(inner.substr(comma + 1), entry);
        rest = trim(rest.substr(close + 1));
    }
    while (!rest.empty()) {
        std::size_t j = 0;
        while (j < rest.size() && !std::isspace(static_cast<unsigned char>(rest[j])))
            ++j;
        const std::string word = upperAscii(rest.substr(0, j));
        if (word == "NULL")
            f.nullable = true;
        else if (word == "BINARY" || word == "NOCPTRANS")
            f.binary = true;
        else
            bad(entry);
        rest = trim(rest.substr(j));
    }
    return f;
}

}  // namespace

std::vector<FieldSpec> parseFieldList(std::string_view text) {
    std::vector<FieldSpec> out;
    std::size_t start = 0;
    int depth = 0;
    // Runs one step past the end so that the last entry, which no comma follows, is handled too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == '(') ++depth;
        if (i < text.size() && text[i] == ')') --depth;
        if (i == text.size() || (text[i] == ',' && depth == 0)) {
            const std::string_view entry = trim(text.substr(start, i - start));
            // An empty piece at the very end is dropped, so a trailing comma is allowed; an empty
            // piece between two commas reaches parseEntry and is refused.
            if (!entry.empty() || i < text.size()) out.push_back(parseEntry(entry));
            start = i + 1;
        }
    }
    if (out.empty()) throw Error(err::kSyntax, "Keine Felder angegeben");
    return out;
}

}  // namespace xbase
