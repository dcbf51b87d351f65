// Public header of the table engine.
//
// Repair of a table whose header counts more records than the file holds (a file cut short,
// or a count of 0xFFFFFFFF). Such a table reads as the records it holds but refuses every
// write (2091) until repaired: the repair copies the table file beside it (extension .bak in
// the letter case of the table's, an older copy of that name replaced), puts it on the disk,
// then writes the true count into the header. The table is opened exclusively for it.
#pragma once

#include <cstdint>
#include <string>

#include "xbase/file/file.h"

namespace xbase {

struct CountRepair {
    bool repaired = false;     // false: the count was sound, nothing was written
    std::uint32_t stated = 0;  // the header's count before
    std::uint32_t held = 0;    // the records the file holds, now the header's count
    std::string backup;        // the copy of the table before the repair ("" when none)
};

CountRepair repairRecordCount(FileSystem& fs, const std::string& path);

}  // namespace xbase
