// The bytes of one settings file, read and changed by the rules of the Windows profile functions.
//
// A settings file is 8-bit text in Windows-1252 with CR LF line ends: section lines "[name]" and
// below them "key=value" lines. Section and key names compare without regard to case; a value
// read back loses its surrounding blanks and one enclosing pair of single or double quotes. The
// first matching section and, inside it, the first matching key count.
//
// The document keeps every line with its own line end exactly as read, so that a change touches
// only the line it changes and every other byte of the file stays as it was. The document is a
// plain value: it owns its bytes, knows nothing of files and is not shared between threads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portiva {

class IniDocument {
  public:
    IniDocument() = default;
    explicit IniDocument(std::string_view bytes);

    // The value of the key in the section as the profile functions give it, or nothing when the
    // section or the key is missing. A key line with nothing after "=" gives an empty text.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // The key names of the section in file order, or nothing when the section is missing.
    std::optional<std::vector<std::string>> keys(std::string_view section) const;

    // Replaces the value of an existing key (the line keeps its text up to and including "="),
    // or adds "key=value" after the last entry of the section, or adds the section at the end.
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    std::string bytes() const;

  private:
    struct Line {
        std::string text;  // without its line end
        std::string end;   // "\r\n", "\n" or empty for a last line without one
    };
    struct Range {
        std::size_t header;  // index of the section line
        std::size_t end;     // one past the last line of the section
    };

    std::optional<Range> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const Range& range, std::string_view key) const;

    std::vector<Line> lines_;
};

}  // namespace portiva
