// The installation's registry key ("SOFTWARE\TaldorSys\" + sub-key) as key files.
//
// Each sub-key is one INI-style file below the registry folder: "Portiva\Kasse" is
// "<folder>/Portiva/Kasse.key" (each part found in any letter case, as key names do not tell
// case apart), with one section named after the sub-key and one line per value:
//
//     [Portiva\Kasse]
//     Station=sz:Kasse 1
//     Zaehler=dword:0000002a
//
// Texts are bytes of the installation's code page; a backslash, a control character, and in
// value names "=" or a leading ";" or "[", are written as "\\" and "\xHH". Value names compare
// without regard to case. Two types are kept: strings (type 1) and 32-bit numbers (type 4).
// Every write replaces the file atomically (atomic_file.h). A file that cannot be read as such
// a key (a line of another form, an unknown type, a bad number) counts as missing for reads
// and is never written over: `MakeRegKey` and `ModiRegKey` then fail and leave it as it is.
// No state but the folder; the files are read at every call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "xbase/expr/value.h"

namespace portiva {

using RegistryValue = std::variant<std::string, std::uint32_t>;

class RegistryKeys {
  public:
    explicit RegistryKeys(std::string folder);

    // Creates the key when needed and writes the value: a number as a 32-bit value (from
    // −2147483648 to 4294967295, negative ones as their two's complement), a text as a string;
    // any other type writes nothing. False when sub-key or name is empty or the key cannot be
    // created, otherwise whether the value is on disk.
    bool MakeRegKey(std::string_view subKey, std::string_view name, const xbase::Value& value);
    // The same on an existing key only.
    bool ModiRegKey(std::string_view subKey, std::string_view name, const xbase::Value& value);
    // The value when key and value exist and a string is at most 255 bytes long (the read
    // buffer of 256 bytes); nothing otherwise.
    std::optional<RegistryValue> ReadRegKey(std::string_view subKey, std::string_view name) const;

    // The file of a sub-key as it is (or would be) spelt on disk; nothing for a bad sub-key.
    std::optional<std::string> keyFile(std::string_view subKey) const;

  private:
    bool write(std::string_view subKey, std::string_view name, const xbase::Value& value,
               bool mayCreate);

    std::string folder_;
};

}  // namespace portiva
