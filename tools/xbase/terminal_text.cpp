/*
 * Decides once, in the constructor, whether text passes unchanged or is converted, and both
 * directions then follow that decision.
 */
#include "terminal_text.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "xbase/base/codepage.h"
#include "xbase/file/path_util.h"

namespace xbase::tool {

TerminalText::TerminalText(bool raw) : passThrough_(raw) {
    if (raw) return;
    // Without this call the "C" locale would answer the codeset query. Setting LC_CTYPE alone
    // leaves the decimal point of numbers untouched.
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = upperAscii(nl_langinfo(CODESET));
    passThrough_ = codeset == "ISO-8859-1" || codeset == "ISO-8859-15" || codeset == "CP1252" ||
                   codeset == "WINDOWS-1252";
}

std::string TerminalText::toTerminal(std::string_view cp1252) const {
    return passThrough_ ? std::string(cp1252) : cp1252ToUtf8(cp1252);
}

std::string TerminalText::fromTerminal(std::string_view text) const {
    return passThrough_ ? std::string(text) : utf8ToCp1252(text);
}

}  // namespace xbase::tool
