/*
 * Percent-encodes bytes for URLs and decides whether a text can pass as a domain name or an e-mail
 * address. Both checks trim the text, look at its dots and last part, and then at the characters
 * allowed. The helpers compare plain ASCII ranges, so the locale has no influence and an umlaut is
 * never a letter.
 */
#include "runner/util/web_names.h"

#include <algorithm>

#include "runner/util/byte_text.h"

namespace portiva {
namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAlnum(char c) {
    return isLetter(c) || isDigit(c);
}
bool isNameChar(char c) {
    return isAlnum(c) || c == '.' || c == '_' || c == '-';
}

// "." present, no "..", and the part after the last "." of 2 to 5 letters.
bool dotsAndTopLevel(std::string_view t) {
    const auto dot = t.rfind('.');
    if (dot == std::string_view::npos || t.find("..") != std::string_view::npos) return false;
    // In "shop.de" the dot is at 4 and the rest is "de"; "a.museum" fails with six letters.
    const std::string_view top = t.substr(dot + 1);
    return top.size() >= 2 && top.size() <= 5 && std::all_of(top.begin(), top.end(), isLetter);
}

// Every character that follows a "." is a letter or a digit.
bool alnumAfterDots(std::string_view t) {
    // Written as i + 1 < size because size - 1 would wrap around for an empty text.
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] == '.' && !isAlnum(t[i + 1])) return false;
    }
    return t.empty() || t.back() != '.';
}

}  // namespace

std::string UrlEncode(std::string_view text, bool noPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (isAlnum(c)) {
            out += c;
        } else if (c == ' ' && !noPlus) {
            out += '+';
        } else {
            // Unsigned first, as a signed char 0xFC would give a negative index; here it becomes
            // "%FC".
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

bool Valid_DomainName(std::string_view text) {
    const std::string_view t = trimView(text);
    if (!dotsAndTopLevel(t)) return false;
    if (!std::all_of(t.begin(), t.end(), isNameChar)) return false;
    // front() needs a character; dotsAndTopLevel has already refused the empty text.
    return isAlnum(t.front()) && alnumAfterDots(t);
}

bool Valid_EmailName(std::string_view text) {
    const std::string_view t = trimView(text);
    if (!dotsAndTopLevel(t)) return false;
    const auto at = t.find('@');
    if (at == std::string_view::npos || t.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    const std::string_view local = t.substr(0, at);
    const std::string_view domain = t.substr(at + 1);
    if (!std::all_of(local.begin(), local.end(), isNameChar) ||
        !std::all_of(domain.begin(), domain.end(), isNameChar)) {
        return false;
    }
    if (local.empty() || !isAlnum(local.front()) || domain.empty() || !isAlnum(domain.front())) {
        return false;
    }
    return domain.find('.') != std::string_view::npos && alnumAfterDots(domain);
}

}  // namespace portiva
