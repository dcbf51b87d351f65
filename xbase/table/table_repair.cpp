/*
 * Copies a miscounted table to a backup and syncs the copy before the table corrects its count, so
 * an error while copying leaves the damaged file as it was.
 */
#include "xbase/table/table_repair.h"

#include <chrono>

#include "xbase/file/path_util.h"
#include "xbase/table/table.h"

namespace xbase {
namespace {

void copyFile(FileSystem& fs, File& from, const std::string& to) {
    std::unique_ptr<File> out = fs.create(to);
    std::string chunk(64 * 1024, '\0');
    std::uint64_t at = 0;
    // Advances by what readAt delivered, so a short last piece is copied exactly; 0 ends the loop.
    for (std::size_t n; (n = from.readAt(at, chunk.data(), chunk.size())) > 0; at += n)
        out->writeAt(at, chunk.data(), n);
    out->sync();
}

}  // namespace

CountRepair repairRecordCount(FileSystem& fs, const std::string& path) {
    auto table = Table::open(fs, path, Access::Exclusive, std::chrono::milliseconds(0));
    CountRepair r;
    r.held = table->recordCount();
    // A sound table returns equal counts and no backup name.
    r.stated = r.held;
    if (!table->countDamage()) return r;
    r.stated = table->countDamage()->stated;
    r.backup = siblingPath(table->path(), "bak");
    copyFile(fs, table->file(), r.backup);
    table->repairCount();
    r.held = table->recordCount();
    r.repaired = true;
    return r;
}

}  // namespace xbase
