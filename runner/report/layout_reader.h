// Reads a report layout (.frx/.frt) or label layout (.lbx/.lbt) into the layout model.
//
// The table is opened read-only and shared (the designer or another runner may have it open);
// its memo file is the table's name with .frt or .lbt. Records marked as deleted are skipped
// (they are what compacting removes). Records of OBJTYPE 1, 5, 6, 7, 8, 9, 17 and 18 on the
// WINDOWS platform become the model's page set-up, bands, objects and variables; every other
// record (comments, object groups, font resources, the data environment, other platforms) is
// kept unread, in place, for writing back. A label layout is told by the extension .lbx.
//
// Errors (xbase::Error): the file's own (1 missing, 15 not a table, 41 memo missing); 15 with
// "kein Layout" when a column of `kRequiredColumns` is missing or the table has no header
// record. Columns beyond the required ones read as blank when absent.
#pragma once

#include <string>

#include "runner/report/layout_model.h"
#include "xbase/file/file.h"

namespace portiva::report {

Layout readLayout(xbase::FileSystem& fs, const std::string& path);

// Label for a name ending in .lbx (any case), report otherwise.
LayoutKind kindOfPath(const std::string& path);

// Unquotes a stored text: "x", 'x' and [x] give x; anything else is returned as it is. A CR or
// LF after the closing quote is dropped.
std::string unquoteStored(const std::string& stored);

}  // namespace portiva::report
