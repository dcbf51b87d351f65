// The installation's tables by name: the table catalog of the shared procedures.
//
// A procedure names a table as the installation does ("prowar", "ARTIKEL") and the catalog
// finds its file in the data directory (`datdir` as it is at the call) without regard to the
// letter case on disk, ".dbf" added when the name has no extension. It is opened shared, or
// read-only for lookups, in the lowest free work area of the catalog's session, under its
// alias (the table's name unless another is given), ordered by the named tag of its structural
// index or in record order, and becomes the current area. A failed open leaves no area behind.
// The catalog borrows the session and the globals; used by one thread, like its session.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "runner/core/runner_globals.h"
#include "xbase/session/session.h"

namespace portiva {

struct TableOpen {
    std::string tag;        // the order; empty: record order
    std::string alias;      // empty: the table's name
    bool readOnly = false;  // true for lookups: nothing is ever written through this area

    // Read-only under the tag, as the lookups open their tables.
    static TableOpen lookup(std::string tag) { return {std::move(tag), {}, true}; }
    // Shared for changes, under the tag (record order without one).
    static TableOpen shared(std::string tag = {}) { return {std::move(tag), {}, false}; }
    // The same under another alias.
    TableOpen as(std::string otherAlias) const { return {tag, std::move(otherAlias), readOnly}; }
};

class TableCatalog {
  public:
    TableCatalog(xbase::Session& session, const RunnerGlobals& globals);

    xbase::Session& session() { return session_; }

    // The file of the table in the data directory; nothing when there is none.
    std::optional<std::string> locate(std::string_view name) const;
    // The alias the table gets when `how` names none: its name without folder and extension.
    static std::string aliasOf(std::string_view name, const TableOpen& how = {});

    // Opens the table and makes its area current. Error 1 when the table is missing, 24 when
    // the alias is taken, 1683 for a tag its index does not have (26 without an index).
    xbase::WorkArea& open(std::string_view name, const TableOpen& how = {});

  private:
    xbase::Session& session_;
    const RunnerGlobals& globals_;
};

}  // namespace portiva
