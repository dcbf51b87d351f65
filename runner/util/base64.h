// Base64 of byte strings (RFC 4648, standard alphabet, "=" padding, no line breaks).
//
// `fromBase64` skips characters outside the alphabet (line breaks, blanks) and stops at the
// first "="; a final group of one character carries no byte and is dropped. Stateless; safe
// from any thread.
#pragma once

#include <string>
#include <string_view>

namespace portiva {

std::string toBase64(std::string_view bytes);
std::string fromBase64(std::string_view text);

}  // namespace portiva
