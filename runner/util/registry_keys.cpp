/*
 * Keeps registry values in small text files: a sub-key is resolved to a path, the file is parsed
 * into a map, and a write changes one entry and puts the whole file back. Reading and writing
 * share the same path search and parser, so both accept or refuse the same files. The escaping on
 * output mirrors what the parser splits on: line breaks, the first "=" and a leading ";". Nothing
 * is cached between calls.
 */
#include "runner/util/registry_keys.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "runner/util/atomic_file.h"
#include "runner/util/byte_text.h"

namespace portiva {
namespace {

// Applies to reading only: write() still stores a longer text, which ReadRegKey then reports as
// absent.
constexpr std::size_t kReadLimit = 255;

// A key file's values, by upper-cased name: the name as written and the value.
using KeyValues = std::map<std::string, std::pair<std::string, RegistryValue>>;

// The cast matters where char is signed: a byte such as 0xFC would be negative and pass the "<
// 0x20" test. In a name, "=" would end it early and a leading ";" would turn the line into a
// comment.
bool needsEscape(char c, bool inName, bool first) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || c == '\\' ||
           (inName && (c == '=' || (first && (c == ';' || c == '['))));
}

std::string escape(std::string_view text, bool inName) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The backslash gets its short form here, before needsEscape() would give it the
        // hexadecimal one. A line feed becomes "\x0a", so a value with line breaks stays on one
        // line.
        if (c == '\\') {
            out += "\\\\";
        } else if (needsEscape(c, inName, i == 0)) {
            const auto u = static_cast<unsigned char>(c);
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses escape() and refuses any other use of a backslash, which makes the whole file count as
// damaged. "\x3d" gives 3 * 16 + 13 = 61, the "=" character; "\q" or a backslash at the end gives
// nothing.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && hexDigit(text[i + 2]) >= 0 &&
                   hexDigit(text[i + 3]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<RegistryValue> parseValue(std::string_view v) {
    if (v.starts_with("sz:")) {
        auto text = unescape(v.substr(3));
        if (!text) return std::nullopt;
        return RegistryValue(std::move(*text));
    }
    // Six characters of prefix and exactly eight digits make 14, so the sum below cannot exceed 32
    // bits. "dword:0000002a" gives 2 * 16 + 10 = 42.
    if (v.starts_with("dword:") && v.size() == 14) {
        std::uint32_t n = 0;
        for (char c : v.substr(6)) {
            const int d = hexDigit(c);
            if (d < 0) return std::nullopt;
            n = n * 16 + static_cast<std::uint32_t>(d);
        }
        return RegistryValue(n);
    }
    return std::nullopt;
}

std::string formatValue(const RegistryValue& value) {
    // An "=" in a value may stay as it is, because the parser splits the line at the first one.
    if (const auto* text = std::get_if<std::string>(&value)) return "sz:" + escape(*text, false);
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", std::get<std::uint32_t>(value));
    return buf;
}

// The values of a key file; nothing when it is missing or damaged.
std::optional<KeyValues> parseKeyFile(const std::string& bytes, std::string_view subKey) {
    KeyValues values;
    bool header = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        auto end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string_view line(bytes.data() + pos, end - pos);
        pos = end + 1;
        // Files with CR LF line ends are read too. A carriage return belonging to a value is not
        // lost, as escape() wrote it as "\x0d".
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.starts_with(';')) continue;
        if (!header) {
            // The first line that is neither blank nor a comment must be the section of this very
            // key, in any letter case.
            if (line != "[" + std::string(subKey) + "]" &&
                !equalsNoCase(line, "[" + std::string(subKey) + "]")) {
                return std::nullopt;
            }
            header = true;
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) return std::nullopt;
        auto name = unescape(line.substr(0, eq));
        auto value = parseValue(line.substr(eq + 1));
        if (!name || !value) return std::nullopt;
        const std::string key = upper(*name);
        // Of two lines whose names differ only in case, the later one wins, in both spelling and
        // value.
        values[key] = {std::move(*name), std::move(*value)};
    }
    // An empty file, or one holding only comments, is damaged rather than a key without values.
    if (!header) return std::nullopt;
    return values;
}

// The lines come out sorted by upper-cased name, the order of the map. Only the values are carried
// over from an earlier file, not its own comments or blank lines.
std::string keyFileBytes(std::string_view subKey, const KeyValues& values) {
    std::string out = "; Registrierschl\xFCssel SOFTWARE\\TaldorSys\\" + std::string(subKey) +
                      "\n[" + std::string(subKey) + "]\n";
    for (const auto& [upperName, entry] : values)
        out += escape(entry.first, true) + "=" + formatValue(entry.second) + "\n";
    return out;
}

// The entry of `name` in `dir` spelt as on disk, in any case; `name` itself when none.
std::string entryNoCase(const std::string& dir, const std::string& name) {
    // An entry spelt exactly as asked wins over others that differ only in case. `dir` must end in
    // "/", since the name is simply appended.
    struct stat st {};
    if (::lstat((dir + name).c_str(), &st) == 0) return name;
    std::string found = name;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            if (equalsNoCase(e->d_name, name)) {
                found = e->d_name;
                break;
            }
        }
        ::closedir(d);
    }
    return found;
}

// The sub-key's parts, without empty ones; nothing for a part "." or "..".
std::optional<std::vector<std::string>> keyParts(std::string_view subKey) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // "<=" lets the last part be handled when the text ends in a backslash; it is then empty and
    // dropped, so "A\\B\" and "A\B" name the same key.
    while (pos <= subKey.size()) {
        auto end = subKey.find('\\', pos);
        if (end == std::string_view::npos) end = subKey.size();
        const std::string part(subKey.substr(pos, end - pos));
        // The parts become path components: ".." or a "/" would lead elsewhere in the file system,
        // and a zero byte would cut the path short.
        if (part == "." || part == ".." || part.find('/') != std::string::npos ||
            part.find('\0') != std::string::npos) {
            return std::nullopt;
        }
        if (!part.empty()) parts.push_back(part);
        pos = end + 1;
    }
    if (parts.empty()) return std::nullopt;
    return parts;
}

// The value as the registry takes it; nothing for a type it does not take.
std::optional<RegistryValue> registryValue(const xbase::Value& value) {
    if (value.isCharacter()) return RegistryValue(value.text());
    if (!value.isNumber()) return std::nullopt;
    // Fractions are cut towards zero, so 7.9 is stored as 7.
    const double n = std::trunc(value.asDouble());
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(n >= -2147483648.0 && n <= 4294967295.0)) return std::nullopt;
    const auto whole = static_cast<std::int64_t>(n);
    // The detour over 64 bits holds both ends of the range; the mask then turns -1 into
    // 4294967295.
    return RegistryValue(static_cast<std::uint32_t>(whole & 0xFFFFFFFF));
}

// The sub-key as written in its file: parts joined by single backslashes.
std::string canonicalKey(const std::vector<std::string>& parts) {
    std::string key;
    for (const std::string& p : parts)
        key += (key.empty() ? "" : "\\") + p;
    return key;
}

}  // namespace

RegistryKeys::RegistryKeys(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

// Each folder is looked up inside the one already found, so every level may have its own spelling
// on disk. The suffix takes part in the search for the last component, which lets "Pos" find
// "POS.KEY". Nothing is created here; a missing component keeps the caller's spelling.
std::optional<std::string> RegistryKeys::keyFile(std::string_view subKey) const {
    const auto parts = keyParts(subKey);
    if (!parts || folder_.size() < 2) return std::nullopt;
    std::string dir = folder_;
    for (std::size_t i = 0; i + 1 < parts->size(); ++i)
        dir += entryNoCase(dir, (*parts)[i]) + "/";
    return dir + entryNoCase(dir, parts->back() + ".key");
}

std::optional<RegistryValue> RegistryKeys::ReadRegKey(std::string_view subKey,
                                                      std::string_view name) const {
    // keyFile() fails whenever keyParts() does, so the test of `file` below also covers the use of
    // *parts.
    const auto parts = keyParts(subKey);
    const auto file = keyFile(subKey);
    if (!file || trimView(name).empty()) return std::nullopt;
    const auto bytes = readWholeFile(*file);
    const auto values = bytes ? parseKeyFile(*bytes, canonicalKey(*parts)) : std::nullopt;
    if (!values) return std::nullopt;
    const auto it = values->find(upper(name));
    if (it == values->end()) return std::nullopt;
    const RegistryValue& v = it->second.second;
    if (const auto* text = std::get_if<std::string>(&v); text && text->size() > kReadLimit) {
        return std::nullopt;
    }
    return v;
}

// Reads the key, changes one value in memory and replaces the file, so the other values are kept.
// Without mayCreate a missing file ends the call.
bool RegistryKeys::write(std::string_view subKey, std::string_view name, const xbase::Value& value,
                         bool mayCreate) {
    const auto parts = keyParts(subKey);
    const auto file = keyFile(subKey);
    if (!file || name.empty()) return false;
    const std::string key = canonicalKey(*parts);
    KeyValues values;
    if (const auto bytes = readWholeFile(*file)) {
        const auto existing = parseKeyFile(*bytes, key);
        if (!existing) return false;  // damaged: never written over
        values = *existing;
    } else {
        struct stat st {};
        // The file could not be read. If it exists all the same, its content is unknown and must
        // not be replaced by a key with a single value.
        if (!mayCreate || ::stat(file->c_str(), &st) == 0) return false;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(*file).parent_path(), ec);
        if (ec) return false;
    }
    const auto v = registryValue(value);
    if (!v) return false;
    auto& entry = values[upper(name)];
    // A new entry has an empty name, which the parser never yields, and takes the caller's
    // spelling. An existing one keeps the spelling it has.
    if (entry.first.empty()) entry.first = std::string(name);
    entry.second = *v;
    return replaceFileAtomically(*file, keyFileBytes(key, values));
}

bool RegistryKeys::MakeRegKey(std::string_view subKey, std::string_view name,
                              const xbase::Value& value) {
    return write(subKey, name, value, true);
}

bool RegistryKeys::ModiRegKey(std::string_view subKey, std::string_view name,
                              const xbase::Value& value) {
    return write(subKey, name, value, false);
}

}  // namespace portiva
