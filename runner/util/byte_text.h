// Small operations on byte strings in the installation's code page (Windows-1252).
//
// The runner keeps every text as bytes, as the installation's programs do, so that lengths,
// padding and character codes mean what they mean there. These helpers trim blanks and change
// letter case by that code page; they hold no state and are safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace portiva {

// Blanks are the space and the tab, as the settings-file reader and the trimming functions treat
// them.
bool isBlank(char c);

std::string_view trimView(std::string_view text);
std::string trim(std::string_view text);
std::string ltrim(std::string_view text);
std::string rtrim(std::string_view text);

// Upper case in Windows-1252 as UPPER() gives it (xbase::upper1252): ASCII letters, the
// accented Latin letters and the letter pairs of the 0x8A..0x9F range. Other bytes stay.
char upperChar(char c);
std::string upper(std::string_view text);

// Equality without regard to case, by the rules of `upper`.
bool equalsNoCase(std::string_view a, std::string_view b);

// The text cut or padded with blanks to the width, as a character field of that width holds it.
std::string fitted(std::string_view text, std::size_t width);

// The text with every blank removed.
std::string withoutBlanks(std::string_view text);

}  // namespace portiva
