// Text between the tables' Windows-1252 bytes and the terminal.
//
// The terminal's encoding comes from the locale (LC_CTYPE): a Latin-1 family terminal gets the
// bytes as they are, every other one UTF-8. In raw mode bytes pass unchanged both ways.
// A `TerminalText` is a small value made once per run.
#pragma once

#include <string>
#include <string_view>

namespace xbase::tool {

class TerminalText {
  public:
    explicit TerminalText(bool raw);
    std::string toTerminal(std::string_view cp1252) const;
    std::string fromTerminal(std::string_view text) const;

  private:
    bool passThrough_;
};

}  // namespace xbase::tool
