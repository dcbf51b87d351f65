// Public header of the table engine.
//
// Small helpers on paths and names of the table engine's files.
//
// Installations come from Windows: names are matched without regard to case (ASCII letters)
// inside their folder; new files keep the name as given. Paths are never upper-cased.
// Stateless.
#pragma once

#include <string>
#include <string_view>

namespace xbase {

// The folder part including its trailing separator ("" for a bare name).
std::string pathFolder(std::string_view path);
// The name after the last separator.
std::string pathName(std::string_view path);
// path with its extension (from the last '.' of the name) replaced by ext (with the dot).
std::string replaceExtension(std::string_view path, std::string_view ext);
// The file next to path with extension ext ("fpt"), in the case of path's extension
// (FOO.DBF -> FOO.FPT, foo.dbf -> foo.fpt).
std::string siblingPath(std::string_view path, std::string_view ext);
// The memo extension that belongs to a table file: "dct" for a database container (.DBC),
// "frt" for a report layout (.FRX), "lbt" for a label layout (.LBX), "fpt" otherwise.
std::string memoExtensionFor(std::string_view tablePath);
// The name without folder and extension, upper-cased: the default alias.
std::string baseAlias(std::string_view path);
bool equalsNoCase(std::string_view a, std::string_view b);
std::string upperAscii(std::string_view s);

}  // namespace xbase
