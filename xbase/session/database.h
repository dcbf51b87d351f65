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
#pragma once

#include <memory>
#include <string>

#include "xbase/file/file.h"
#include "xbase/table/table.h"

namespace xbase {

class Database {
  public:
    static std::unique_ptr<Database> create(FileSystem& fs, const std::string& path,
                                            std::chrono::milliseconds retry);
    // Error 15 when the file is a table but no database container.
    static std::unique_ptr<Database> open(FileSystem& fs, const std::string& path, Access access,
                                          std::chrono::milliseconds retry);

    const std::string& path() const { return table_->path(); }
    // The name: the file's base name, upper case.
    std::string name() const;
    Table& table() { return *table_; }

  private:
    explicit Database(std::unique_ptr<Table> table) : table_(std::move(table)) {}
    std::unique_ptr<Table> table_;
};

}  // namespace xbase
