// The operations of the runner's settings file (TILVERO.INI).
//
// `IniAccess` names one settings file and the decimal point in effect; it keeps no file open and
// caches nothing, so every call reads the file as it is on disk at that moment (another process
// may change it between two calls). Reads never fail: a missing file, section or key gives the
// default. Writes change only the line they concern and replace the file atomically
// (atomic_file.h); they report failure only where the operation has a result.
//
// Values are bytes in Windows-1252. A value, section or key that holds a line break, and a key
// that holds "=" or begins with "[" or ";", cannot be stored in one line without changing other
// entries of the file: such a write is refused and leaves the file as it was.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace portiva {

// A variable handed to `Get_Multi_Ini` / a value handed to `Set_Multi_Ini`. The variable's type
// decides how its field is read; `std::monostate` stands for any other type (a date, say).
using IniField = std::variant<std::monostate, std::string, double, bool>;

class IniAccess {
  public:
    // Longest values returned (the read buffers of the operations).
    static constexpr std::size_t kValueLimit = 249;
    static constexpr std::size_t kTextLimit = 251;
    static constexpr std::size_t kNumberLimit = 79;
    static constexpr std::size_t kKeyListLimit = 16383;
    static constexpr std::size_t kMultiFields = 9;

    IniAccess(std::string path, char decimalPoint = '.')
        : path_(std::move(path)), decimalPoint_(decimalPoint) {}

    const std::string& path() const { return path_; }

    std::string Get_IniVal(std::string_view section, std::string_view key,
                           std::string_view defaultText = {}) const;
    std::string Get_Ini_Text(std::string_view section, std::string_view key,
                             std::string_view defaultText = {}) const;
    double Get_Ini_Number(std::string_view section, std::string_view key, double defaultNumber,
                          int decimals = 0) const;
    std::string Get_Ini_Keys(std::string_view section,
                             std::string_view defaultText = "#empty#") const;
    bool Get_Multi_Ini(std::string_view section, std::string_view key,
                       std::span<IniField> variables) const;

    // True when the value is on disk; the platform's callers ignore the result.
    bool Set_IniVal(std::string_view section, std::string_view key, std::string_view value) const;
    bool Set_Ini_Number(std::string_view section, std::string_view key, double number,
                        int decimals = 0) const;
    bool Set_Multi_Ini(std::string_view section, std::string_view key,
                       std::span<const IniField> values) const;

    bool Relocate_Ini_Line(std::string_view section, std::string_view key,
                           std::string_view newSection = {}, std::string_view newKey = {}) const;

  private:
    // The value as the profile functions give it into a buffer of `limit` characters: nothing
    // when the key is missing.
    std::optional<std::string> profileRead(std::string_view section, std::string_view key,
                                           std::size_t limit) const;

    std::string path_;
    char decimalPoint_;
};

// How `Get_Multi_Ini` splits one value into fields, one variable after the other.
void splitMultiIni(std::string_view value, std::span<IniField> variables);

// The multi-value line that `Set_Multi_Ini` writes.
std::string joinMultiIni(std::span<const IniField> values);

// Where `Relocate_Ini_Line` finds the key's line: offset and length without the line end.
std::optional<std::pair<std::size_t, std::size_t>> findKeyLine(std::string_view bytes,
                                                               std::string_view section,
                                                               std::string_view key);

}  // namespace portiva
