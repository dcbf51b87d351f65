// Texts for the web: URL encoding, and the plausibility checks of e-mail addresses and domain
// names that the forms and the mail client apply before they use one.
//
// The checks are deliberately narrow (ASCII letters, digits, ".", "_", "-"; a top-level part of
// 2 to 5 letters): they decide what the installation accepts, not what the internet allows.
// Stateless; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace portiva {

// Letters and digits stay; a blank becomes "+" (or "%20" with `noPlus`); every other byte "%XX".
std::string UrlEncode(std::string_view text, bool noPlus = false);

bool Valid_DomainName(std::string_view text);
bool Valid_EmailName(std::string_view text);

}  // namespace portiva
