/*
 * Turns a table name into a path, an alias and finally an open work area. open() needs that order:
 * the file must be found before the session is asked for an area, so a missing table fails with
 * nothing to undo. Once use() has succeeded, a failure to set the order has to be undone by hand.
 */
#include "runner/core/table_catalog.h"

#include "xbase/base/error.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {
namespace {

// A dot counts only behind the last slash: "a.b/prowar" has no extension, "prowar.dbf" has one.
bool hasExtension(std::string_view name) {
    const auto slash = name.find_last_of('/');
    const auto dot = name.find_last_of('.');
    return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

}  // namespace

TableCatalog::TableCatalog(xbase::Session& session, const RunnerGlobals& globals)
    : session_(session), globals_(globals) {}

std::optional<std::string> TableCatalog::locate(std::string_view name) const {
    // An empty name would otherwise become a search for ".dbf".
    if (name.empty()) return std::nullopt;
    std::string path = globals_.datdir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    if (!hasExtension(name)) path += ".dbf";
    return session_.fileSystem().findNoCase(path);
}

std::string TableCatalog::aliasOf(std::string_view name, const TableOpen& how) {
    if (!how.alias.empty()) return how.alias;
    const auto slash = name.find_last_of('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (hasExtension(name)) name = name.substr(0, name.find_last_of('.'));
    return std::string(name);
}

xbase::WorkArea& TableCatalog::open(std::string_view name, const TableOpen& how) {
    const auto path = locate(name);
    if (!path)
        throw xbase::Error(
            xbase::err::kFileNotFound,
            "Tabelle nicht gefunden: " + std::string(name) + " in " + globals_.datdir);
    const std::string alias = aliasOf(name, how);
    // Read before use() moves the selection, so that the catch block can return to it.
    const int caller = session_.currentNumber();
    xbase::WorkArea& area =
        session_.use(*path, alias, how.readOnly ? xbase::Access::ReadOnly : xbase::Access::Shared);
    if (how.tag.empty()) return area;
    try {
        area.indexes().setOrder(how.tag);
    } catch (...) {
        session_.close(alias);
        session_.select(caller);
        throw;
    }
    return area;
}

}  // namespace portiva
