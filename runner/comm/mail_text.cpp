/*
 * Splits and formats the texts of a mail: address and file lists, header values and bodies.
 * Outgoing text arrives in Windows-1252; encodeAddress prepares a display name and leaves anything
 * beyond ASCII to encodeHeaderText, which packs it into Base64 words, while bodyText converts
 * whole bodies. headerLine goes the other way and picks one value out of a received header block.
 * The functions keep no state and work on bytes.
 */
#include "runner/comm/mail_text.h"

#include "runner/util/byte_text.h"
#include "xbase/base/codepage.h"

namespace portiva {
namespace {

std::vector<std::string> trimmedItems(const std::vector<std::string>& raw) {
    std::vector<std::string> out;
    for (const std::string& r : raw) {
        std::string t = trim(r);
        if (!t.empty()) out.push_back(std::move(t));
    }
    return out;
}

std::string base64(std::string_view bytes) {
    static constexpr char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            v = (v << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0);
        }
        for (std::size_t j = 0; j < 4; ++j) {
            // n input bytes give n + 1 characters and the rest is padding. "Hi" has n = 2, so v is
            // 0x486900 and the result is "SGk=".
            out += j <= n ? k[(v >> (18 - 6 * j)) & 63] : '=';
        }
    }
    return out;
}

bool isAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c > 127) return false;
    }
    return true;
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::size_t findNoCase(std::string_view text, std::string_view what, std::size_t from) {
    if (what.empty() || text.size() < what.size()) return std::string_view::npos;
    for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
        std::size_t j = 0;
        while (j < what.size() && lowerAscii(text[i + j]) == lowerAscii(what[j]))
            ++j;
        if (j == what.size()) return i;
    }
    return std::string_view::npos;
}

}  // namespace

// A separator counts only outside quotes and angle brackets, so "Sales, North" <a@b>; c@d gives
// two items when the name is quoted. An unclosed quote makes the rest of the list one item.
std::vector<std::string> splitAddressList(std::string_view list) {
    std::vector<std::string> raw(1);
    bool quoted = false, angled = false;
    for (char c : list) {
        if (c == '"' && !angled) quoted = !quoted;
        if (c == '<' && !quoted) angled = true;
        if (c == '>' && !quoted) angled = false;
        if ((c == ';' || c == ',') && !quoted && !angled) {
            raw.emplace_back();
        } else {
            raw.back() += c;
        }
    }
    return trimmedItems(raw);
}

// Commas do not separate here, since they may occur in file names.
std::vector<std::string> splitFileList(std::string_view list) {
    std::vector<std::string> raw(1);
    for (char c : list) {
        if (c == ';') {
            raw.emplace_back();
        } else {
            raw.back() += c;
        }
    }
    return trimmedItems(raw);
}

std::string addressOf(std::string_view item) {
    // Searching from the end finds the address even when the display name itself contains angle
    // brackets.
    const std::size_t open = item.rfind('<');
    const std::size_t close = item.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        return trim(item.substr(open + 1, close - open - 1));
    }
    return trim(item);
}

std::string bracketed(std::string_view item) {
    const std::string t = trim(item);
    if (t.find('<') == std::string::npos || t.find('>') == std::string::npos) {
        return "<" + t + ">";
    }
    return t;
}

bool breaksHeader(std::string_view text) {
    // The explicit length 3 brings the zero byte into the set; taken as a plain C string, the
    // literal would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string encodeHeaderText(std::string_view cp1252) {
    if (isAscii(cp1252)) return std::string(cp1252);
    // Whole characters per word: at most 45 bytes of UTF-8 give 60 Base64 characters.
    const std::string utf8 = xbase::cp1252ToUtf8(cp1252);
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t n = std::min<std::size_t>(45, utf8.size() - i);
        // Looks at the byte after the cut; a continuation byte there means the cut falls inside a
        // character. For 23 times "ü", 46 bytes, n drops from 45 to 44 and the last character gets
        // its own word. With its 12 characters of framing a word has at most 72, under the limit
        // of 75 for encoded words.
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) {
            --n;  // never cut a character in two
        }
        if (!out.empty()) out += "\r\n ";
        out += "=?utf-8?B?" + base64(std::string_view(utf8).substr(i, n)) + "?=";
        i += n;
    }
    return out;
}

std::string encodeAddress(std::string_view item) {
    const std::string t = trim(item);
    const std::size_t open = t.rfind('<');
    // Without a display name there is nothing to encode, and the item goes out as it is.
    if (open == std::string::npos || open == 0) return t;
    std::string name = trim(std::string_view(t).substr(0, open));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
    }
    const std::string address = t.substr(open);
    // Encoded words must stand outside quotes, or mail readers would show them undecoded. An ASCII
    // name is quoted, which keeps a comma in it from splitting the address.
    if (!isAscii(name)) return encodeHeaderText(name) + " " + address;
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\" " + address;
}

// Each line end, whether CR, LF or both, becomes one CRLF, as mail requires: "a\rb\r\nc\n" comes
// out with three. The reserve is only an estimate for the added bytes.
std::string bodyText(std::string_view cp1252) {
    const std::string utf8 = xbase::cp1252ToUtf8(cp1252);
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 40);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string fileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string headerLine(std::string_view headers, std::string_view name) {
    std::size_t at = std::string_view::npos;
    // Matches at the start of a line are tried first, so that "To:" is not found inside
    // "Reply-To:". The very first line has no line feed before it and is left to the plain search
    // below.
    for (std::size_t p = headers.find('\n'); p != std::string_view::npos;
         p = headers.find('\n', p + 1)) {
        if (findNoCase(headers.substr(p + 1, name.size()), name, 0) == 0) {
            at = p + 1;
            break;
        }
    }
    if (at == std::string_view::npos) at = findNoCase(headers, name, 0);
    if (at == std::string_view::npos) return {};
    // The value begins right after the name, so the name has to include its colon. It must end in
    // a CR within 255 bytes, else the result is empty; a folded value gives its first line.
    const std::string_view rest = headers.substr(at + name.size(), 255);
    const std::size_t cr = rest.find('\r');
    if (cr == std::string_view::npos) return {};
    return trim(rest.substr(0, cr));
}

}  // namespace portiva
