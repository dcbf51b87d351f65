// Texts of outgoing mail: the library's list syntax, addresses, header encoding.
//
// List syntax (cc, bcc, attachments, embedded images): items separated by ";"; an address list
// may also separate by "," outside double quotes and "<...>"; blanks around an item are
// trimmed and empty items dropped. An address item is "name@host", "<name@host>" or
// "Display Name <name@host>". Texts come in Windows-1252 and leave as UTF-8: a header word
// with bytes above 127 becomes an RFC 2047 encoded word. Pure functions, safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace portiva {

std::vector<std::string> splitAddressList(std::string_view list);
std::vector<std::string> splitFileList(std::string_view list);

// The address of an item: the text between "<" and ">", else the item trimmed.
std::string addressOf(std::string_view item);
// The item between "<" and ">" when it lacks either, else as it is (trimmed).
std::string bracketed(std::string_view item);

// True when the text holds CR or LF (or NUL), which would start a new header line.
bool breaksHeader(std::string_view text);

// A header value from Windows-1252: ASCII as it is, else "=?utf-8?B?...?=" words of at most
// 75 characters.
std::string encodeHeaderText(std::string_view cp1252);
// An address item for a header: the display name encoded, the address as it is.
std::string encodeAddress(std::string_view item);

// Body text: Windows-1252 to UTF-8, every line end CR LF.
std::string bodyText(std::string_view cp1252);

// The file name of a path (after the last "/" or "\").
std::string fileNameOf(std::string_view path);

// `Get_HeaderLine`: the value of the header named `name` (with its colon), see MailClass.
std::string headerLine(std::string_view headers, std::string_view name);

}  // namespace portiva
