// Public header of the table engine.
//
// The database container (.DBC with its memo .DCT and index .DCX), as far as the system
// needs it: create one, open one, make it the session's current database.
//
// A .DBC is itself a Visual FoxPro table whose header flags say "database" (0x07: structural
// index, memo, database), with one record per object (OBJECTID, PARENTID, OBJECTTYPE,
// OBJECTNAME, PROPERTY, CODE, RIINFO, USER). A new container holds the five records every
// container starts with: the database itself, its transaction log and the three stored
// procedure entries. The .DCX is created as an empty compound index (its tag directory only).
// A `Database` owns its open table; the session owns the current `Database`.
//
// A table of a container (its header's backlink names the .DBC) has field names of at most
// 10 characters in its header; the container holds the long ones, which expressions (tag
// keys among them) use. The container's "Table" record of that table is the one whose name
// is the table file's base name (blanks as underscores) or whose PROPERTY memo holds the file
// name; its "Field" records (PARENTID = the table's OBJECTID) give the long names in field
// order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xbase/file/file.h"
#include "xbase/table/table.h"

namespace xbase {

class Database {
  public:
    // locks: the session's lock settings; they must outlive the container.
    static std::unique_ptr<Database> create(FileSystem& fs, const std::string& path,
                                            const LockSettings& locks);
    // Error 15 when the file is a table but no database container.
    static std::unique_ptr<Database> open(FileSystem& fs, const std::string& path, Access access,
                                          const LockSettings& locks);

    const std::string& path() const { return table_->path(); }
    // The name: the file's base name, upper case.
    std::string name() const;
    Table& table() { return *table_; }
    // The long field names of the table at tablePath, in field order; empty when the
    // container does not list that table.
    std::vector<std::string> longFieldNames(const std::string& tablePath);

  private:
    explicit Database(std::unique_ptr<Table> table) : table_(std::move(table)) {}
    std::unique_ptr<Table> table_;
};

}  // namespace xbase
