/*
 * Cuts the bytes into a list of lines once, in the constructor, and scans that list anew on each
 * lookup; no index of names is kept that an inserted line could make stale. A lookup has two
 * stages: findSection gives a range of line indices, and findKey searches inside it. Such a range
 * holds only until setValue inserts a line. bytes() joins each text with its own line end, so
 * without a call of setValue it returns exactly the input.
 */
#include "runner/util/ini_document.h"

#include "runner/util/byte_text.h"

namespace portiva {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// The name of a section line, or nothing when the line is no section line.
std::optional<std::string_view> sectionName(std::string_view line) {
    std::string_view t = trimView(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    t.remove_prefix(1);
    const auto close = t.find(']');
    // A missing "]" is tolerated, and text after the bracket is ignored: both "[Main" and "[ Main
    // ] x" give "Main".
    if (close != std::string_view::npos) t = t.substr(0, close);
    return trimView(t);
}

// The key name of an entry line, or nothing for comments, blank lines and lines without "=".
std::optional<std::string_view> keyName(std::string_view line) {
    const std::string_view t = trimView(line);
    // Only ";" starts a comment, so "#a=1" is an entry with the key "#a".
    if (t.empty() || t.front() == ';') return std::nullopt;
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return trimView(t.substr(0, eq));
}

std::string profileValue(std::string_view line) {
    // Relies on the line holding "=", which findKey has made sure of. The first "=" separates, so
    // "a=b=c" gives "b=c".
    std::string_view v = trimView(line.substr(line.find('=') + 1));
    // The size check keeps a single quote character from counting as both ends of a pair. Blanks
    // inside the quotes survive, because trimming happens before the quotes go.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto lf = bytes.find('\n');
        Line line;
        // Only a last line without LF comes here. Input that ends in LF leaves nothing over, so no
        // extra empty line is stored.
        if (lf == std::string_view::npos) {
            line.text = std::string(bytes);
            bytes = {};
        } else {
            std::string_view text = bytes.substr(0, lf);
            const bool cr = !text.empty() && text.back() == '\r';
            if (cr) text.remove_suffix(1);
            line.text = std::string(text);
            line.end = cr ? "\r\n" : "\n";
            bytes.remove_prefix(lf + 1);
        }
        lines_.push_back(std::move(line));
    }
}

std::optional<IniDocument::Range> IniDocument::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i].text);
        if (!name || !equalsNoCase(*name, trimView(section))) continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && !sectionName(lines_[end].text))
            ++end;
        // For the lines "[a]", "x=1", "[b]" the section "a" gives {0, 2}.
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::findKey(const Range& range, std::string_view key) const {
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const auto name = keyName(lines_[i].text);
        if (name && equalsNoCase(*name, trimView(key))) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    const auto range = findSection(section);
    if (!range) return std::nullopt;
    const auto line = findKey(*range, key);
    if (!line) return std::nullopt;
    return profileValue(lines_[*line].text);
}

std::optional<std::vector<std::string>> IniDocument::keys(std::string_view section) const {
    const auto range = findSection(section);
    if (!range) return std::nullopt;
    std::vector<std::string> names;
    // A key that occurs twice is listed twice, although value() reads just the first.
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        if (const auto name = keyName(lines_[i].text)) names.emplace_back(*name);
    }
    return names;
}

void IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value) {
    const std::string entry = std::string(trimView(key)) + "=" + std::string(value);
    const auto range = findSection(section);
    if (range) {
        if (const auto line = findKey(*range, key)) {
            // The line keeps its key and the blanks around "=" as they were.
            std::string& text = lines_[*line].text;
            // With the value "new", the line 'k = "old"' becomes 'k = new': the old quotes go, and
            // none are added.
            std::size_t keep = text.find('=') + 1;
            while (keep < text.size() && isBlank(text[keep]))
                ++keep;
            text = text.substr(0, keep) + std::string(value);
            return;
        }
        std::size_t at = range->end;
        // Steps back over blank lines so that the entry joins the others and the gap before the
        // next section stays. For "[a]", "x=1", "", "[b]" it moves from 3 to 2. The bound keeps it
        // below the section line.
        while (at > range->header + 1 && trimView(lines_[at - 1].text).empty())
            --at;
        // Without a line end here the new entry would run on in the same line as its predecessor.
        if (lines_[at - 1].end.empty()) lines_[at - 1].end = kCrLf;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                      Line{entry, std::string(kCrLf)});
        return;
    }
    if (!lines_.empty()) {
        if (lines_.back().end.empty()) lines_.back().end = kCrLf;
        // One blank line sets the new section apart, unless the file already ends with one.
        if (!trimView(lines_.back().text).empty()) lines_.push_back(Line{"", std::string(kCrLf)});
    }
    lines_.push_back(Line{"[" + std::string(trimView(section)) + "]", std::string(kCrLf)});
    lines_.push_back(Line{entry, std::string(kCrLf)});
}

std::string IniDocument::bytes() const {
    std::string out;
    for (const Line& line : lines_)
        out += line.text + line.end;
    return out;
}

}  // namespace portiva
