/*
 * Value reads load the whole file into an IniDocument, take one value through profileRead, which
 * cuts it to the operation's limit, and then trim, unwrap or convert it. Writes run through
 * Set_IniVal: the names are checked, the document is loaded, changed in memory and put back as a
 * whole file. Multi-value lines use splitMultiIni and joinMultiIni on top of these single-value
 * paths. Relocate_Ini_Line stands apart: it finds its line with findKeyLine, by other rules, and
 * overwrites the bytes in place before it stores the value anew.
 */
#include "runner/util/ini_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "runner/util/atomic_file.h"
#include "runner/util/byte_text.h"
#include "runner/util/ini_document.h"
#include "runner/util/number_text.h"
#include "xbase/expr/expr_format.h"

namespace portiva {
namespace {

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool storableName(std::string_view section, std::string_view key) {
    const std::string_view s = trimView(section);
    const std::string_view k = trimView(key);
    // The empty test has to come first, because k.front() below needs at least one character.
    if (s.empty() || k.empty() || hasLineBreak(s) || hasLineBreak(k)) return false;
    if (s.find(']') != std::string_view::npos) return false;
    return k.find('=') == std::string_view::npos && k.front() != '[' && k.front() != ';';
}

std::string cut(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, limit));
}

// For reading, an unreadable file counts as an empty one, which leads the callers to their
// defaults; loadForChange must tell the two apart.
IniDocument load(const std::string& path) {
    const auto bytes = readWholeFile(path);
    return bytes ? IniDocument(*bytes) : IniDocument();
}

// The document to change: empty for a missing file, nothing for a file that exists but cannot
// be read (writing it would drop every other entry).
std::optional<IniDocument> loadForChange(const std::string& path) {
    if (const auto bytes = readWholeFile(path)) return IniDocument(*bytes);
    if (::access(path.c_str(), F_OK) == 0) return std::nullopt;
    return IniDocument();
}

// Step 1 and 2 of the field split: a field in quotation marks, for a text variable.
bool takeQuoted(std::string_view& rest, char quote, std::string& field) {
    // On false neither `rest` nor `field` has changed, so the caller can try the other quote and
    // then the plain comma split.
    if (rest.empty() || rest.front() != quote) return false;
    const auto close = rest.find(quote, 1);
    if (close == std::string_view::npos) return false;
    field = std::string(rest.substr(1, close - 1));
    // Text between the closing quote and the next comma is dropped: `"a,b"x, 7` gives the field
    // `a,b` and leaves ` 7`.
    rest.remove_prefix(close + 1);
    const auto comma = rest.find(',');
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    return true;
}

void assignField(IniField& variable, const std::string& field) {
    // An empty field keeps what the variable held, so the caller's initial values serve as
    // defaults.
    if (field.empty()) return;
    if (std::holds_alternative<std::string>(variable)) {
        variable = field;
    } else if (std::holds_alternative<bool>(variable)) {
        // Only the first character decides, and case matters: "Ja" is true, "ja" is false.
        const char c = field.front();
        variable = c == '1' || c == 'T' || c == 'Y' || c == 'J';
    } else if (std::holds_alternative<double>(variable)) {
        // The point is fixed here, whatever decimalPoint_ says, because the comma separates
        // fields.
        variable = readNumber(field, '.');
    }
}

}  // namespace

std::optional<std::string> IniAccess::profileRead(std::string_view section, std::string_view key,
                                                  std::size_t limit) const {
    const auto value = load(path_).value(section, key);
    // A missing key gives nothing, a key with an empty value gives an empty string; Get_Ini_Number
    // treats the two differently.
    if (!value) return std::nullopt;
    return cut(*value, limit);
}

std::string IniAccess::Get_IniVal(std::string_view section, std::string_view key,
                                  std::string_view defaultText) const {
    // The default enters in two places: cut to the limit when the key is missing, and at full
    // length when nothing is left after trimming.
    const std::string value =
        trim(profileRead(section, key, kValueLimit).value_or(cut(defaultText, kValueLimit)));
    return value.empty() ? trim(defaultText) : value;
}

std::string IniAccess::Get_Ini_Text(std::string_view section, std::string_view key,
                                    std::string_view defaultText) const {
    // Only the right end is trimmed, so leading blanks that the profile read delivers survive,
    // unlike in Get_IniVal.
    const std::string value =
        rtrim(profileRead(section, key, kTextLimit).value_or(cut(defaultText, kTextLimit)));
    if (value.empty()) return trim(defaultText);
    // The first ">" must also be the last character: "< x >" gives " x ", while "<a>b>" stays as
    // it is. "<>" gives an empty text, where an empty value would give the default.
    if (value.size() >= 2 && value.front() == '<' && value.find('>') == value.size() - 1) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

double IniAccess::Get_Ini_Number(std::string_view section, std::string_view key,
                                 double defaultNumber, int decimals) const {
    // A missing key sends the default through its text form, so it comes back rounded: 2.5 with 0
    // decimals gives 3. An empty value returns the default unrounded.
    std::string text =
        profileRead(section, key, kNumberLimit)
            .value_or(
                cut(xbase::fixedText(defaultNumber, std::clamp(decimals, 0, 18)), kNumberLimit));
    if (text.empty()) return defaultNumber;
    // Stored numbers may carry "." under any setting: with a decimal comma "12.5" becomes "12,5"
    // and reads as 12.5. The default's text takes the same way.
    for (char& c : text) {
        if (c == '.') c = decimalPoint_;
    }
    return readNumber(text, decimalPoint_);
}

std::string IniAccess::Get_Ini_Keys(std::string_view section, std::string_view defaultText) const {
    const auto keys = load(path_).keys(section);
    if (!keys || keys->empty()) return std::string(defaultText);
    std::string list;
    // Each name ends with a NUL byte, so the list must be handled by its length. The cut below may
    // fall inside a name, which then has no NUL after it.
    for (const std::string& k : *keys)
        list += k + '\0';
    return cut(list, kKeyListLimit);
}

void splitMultiIni(std::string_view value, std::span<IniField> variables) {
    std::string_view rest = value;
    // Variables beyond the ninth are left alone. The minimum is needed because first() must not be
    // asked for more elements than the span has.
    for (IniField& variable :
         variables.first(std::min(variables.size(), IniAccess::kMultiFields))) {
        // takeQuoted looks at the first character only; without this trim the blank in `1, "a,b"`
        // would hide the quote and the field would split at its inner comma.
        rest = trimView(rest);
        std::string field;
        const bool text = std::holds_alternative<std::string>(variable);
        if (text && (takeQuoted(rest, '"', field) || takeQuoted(rest, '\'', field))) {
            // quoted field taken
        } else if (const auto comma = rest.find(','); comma == std::string_view::npos) {
            field = trim(rest);
            // Once the text is used up, the remaining variables get empty fields and so keep their
            // values.
            rest = {};
        } else {
            field = trim(rest.substr(0, comma));
            rest = rest.substr(comma + 1);
        }
        assignField(variable, field);
    }
}

bool IniAccess::Get_Multi_Ini(std::string_view section, std::string_view key,
                              std::span<IniField> variables) const {
    if (variables.empty() || trimView(section).empty() || trimView(key).empty()) return false;
    // The whole line passes through the limit of Get_IniVal before it is split, so fields beyond
    // 249 bytes are not seen.
    const std::string value = Get_IniVal(section, key);
    if (value.empty()) return false;
    splitMultiIni(value, variables);
    return true;
}

bool IniAccess::Set_IniVal(std::string_view section, std::string_view key,
                           std::string_view value) const {
    // Refused before the file is touched. The value itself is not trimmed; blanks around it are
    // stored.
    if (!storableName(section, key) || hasLineBreak(value)) return false;
    auto doc = loadForChange(path_);
    if (!doc) return false;
    doc->setValue(section, key, value);
    return replaceFileAtomically(path_, doc->bytes());
}

bool IniAccess::Set_Ini_Number(std::string_view section, std::string_view key, double number,
                               int decimals) const {
    // decimalPoint_ plays no part in writing; Get_Ini_Number converts the point when it reads.
    return Set_IniVal(section, key, xbase::fixedText(number, std::clamp(decimals, 0, 18)));
}

std::string joinMultiIni(std::span<const IniField> values) {
    std::string line;
    // A flag, not a test for an empty line, decides on the comma: an empty first field followed by
    // true must give ",1", or the fields would shift.
    bool first = true;
    for (const IniField& v : values.first(std::min(values.size(), IniAccess::kMultiFields))) {
        if (!first) line += ',';
        first = false;
        // A std::monostate matches none of the three and leaves an empty field, which keeps the
        // later positions right.
        if (const auto* s = std::get_if<std::string>(&v)) line += *s;
        if (const auto* b = std::get_if<bool>(&v)) line += *b ? "1" : "0";
        if (const auto* d = std::get_if<double>(&v)) line += plainNumberText(*d);
    }
    return line;
}

bool IniAccess::Set_Multi_Ini(std::string_view section, std::string_view key,
                              std::span<const IniField> values) const {
    if (trimView(section).empty() || trimView(key).empty()) return false;
    return Set_IniVal(section, key, joinMultiIni(values));
}

// The byte range (without its line end) of the key's line inside the section, found by the
// rules of the installation's own line scan, which differ from the profile functions': a
// section line is any line with "[" and "]" but no "=", and no blank may precede the key.
std::optional<std::pair<std::size_t, std::size_t>> findKeyLine(std::string_view bytes,
                                                               std::string_view section,
                                                               std::string_view key) {
    const std::string wantedSection = "[" + upper(section) + "]";
    const std::string wantedKey = upper(key);
    bool inSection = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t end = bytes.find('\n', pos);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) end = bytes.size();
        // The CR is left out of the range along with the LF, so blanking the range keeps the line
        // end.
        if (end > pos && bytes[end - 1] == '\r') --end;
        const std::string_view line = bytes.substr(pos, end - pos);
        const bool sectionLine = line.find('[') != std::string_view::npos &&
                                 line.find(']') != std::string_view::npos &&
                                 line.find('=') == std::string_view::npos;
        if (sectionLine) {
            // The search ends at the next section line, so a second section of the same name
            // further down is not searched.
            if (inSection) return std::nullopt;
            inSection = upper(trimView(line)) == wantedSection;
        } else if (inSection && upper(line).starts_with(wantedKey) &&
                   withoutBlanks(upper(line)).starts_with(wantedKey + "=")) {
            // The first test forbids a blank before the key, the second allows blanks before "=":
            // "Move = x" matches MOVE, but not MOV, since "MOVE=X" does not begin with "MOV=".
            return std::pair{pos, end - pos};
        }
        pos = next;
    }
    return std::nullopt;
}

// The line is blanked in place, so that the file keeps its size, and its value is stored under
// the new names when both are given.
namespace {

// The whole content of an open file.
std::optional<std::string> readAll(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // Reading at the offset already reached makes short reads harmless: the next one continues
        // where the last ended, until 0 marks the end of the file.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

bool IniAccess::Relocate_Ini_Line(std::string_view section, std::string_view key,
                                  std::string_view newSection, std::string_view newKey) const {
    if (trimView(key).empty()) return false;
    // The line is blanked in place, through the same handle: the file keeps its size and its
    // inode, and only the file, not its folder, needs to be writable.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const auto bytes = readAll(fd);
    const auto found = bytes ? findKeyLine(*bytes, section, key) : std::nullopt;
    if (!found) {
        ::close(fd);
        return false;
    }
    const auto [pos, length] = *found;
    const std::string_view line = std::string_view(*bytes).substr(pos, length);
    // findKeyLine accepts only a line with "=" after the key, so find() succeeds here. The value
    // is copied out now, before the line is overwritten.
    const std::string value = cut(trimView(line.substr(line.find('=') + 1)), 250);
    const std::string blanks(length, ' ');
    const bool written = ::pwrite(fd, blanks.data(), length, static_cast<off_t>(pos)) ==
                         static_cast<ssize_t>(length);
    // close() stands first so that the handle is released even after a short write. It also has to
    // precede Set_IniVal, which replaces the file: the handle and `pos` belong to the old content.
    if (::close(fd) != 0 || !written) return false;
    if (!trimView(newSection).empty() && !trimView(newKey).empty()) {
        Set_IniVal(newSection, newKey, value);
    }
    return true;
}

}  // namespace portiva
