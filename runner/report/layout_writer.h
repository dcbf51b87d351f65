// Writes the layout model as a layout table (.frx/.frt or .lbx/.lbt).
//
// Records go out in layout order: the header, the bands, the objects, the variables, with each
// kept record put back after as many of those as stood before it when it was read. Columns are
// the layout's own list (so unknown columns survive), or the standard 75 for a layout made in
// memory. Each record starts from its stored bytes; a column is written only where the model's
// value differs from what the stored bytes mean, so unchanged records keep their bytes (blank
// numbers stay blank, odd decimal counts stay as they are). Memo contents are written afresh
// into a new memo file of 64-byte blocks.
//
// The new files are written beside the target under a temporary name and then renamed over
// it, memo first, so a failure midway leaves the old layout whole. A number too wide for its
// column loses decimals first; one that does not fit at all is error 39.
#pragma once

#include <string>

#include "runner/report/layout_model.h"
#include "xbase/file/file.h"

namespace portiva::report {

void writeLayout(xbase::FileSystem& fs, const std::string& path, const Layout& layout);

}  // namespace portiva::report
