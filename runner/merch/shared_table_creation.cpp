/*
 * Looks for the table in any letter case first, and otherwise builds it under a name carrying the
 * process id, so processes on one machine build separate files.
 */
#include "runner/merch/shared_table_creation.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "xbase/base/error.h"
#include "xbase/table/field_list.h"
#include "xbase/table/table.h"

namespace portiva {

std::string createTableOnce(xbase::Session& session, const std::string& path, const char* fields) {
    if (const auto existing = session.fileSystem().findNoCase(path)) return *existing;
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".neu";
    xbase::CreateOptions options;
    options.layout = xbase::Layout::Plain;
    xbase::Table::create(session.fileSystem(), temporary, xbase::parseFieldList(fields), options,
                         true);
    const int linked = ::link(temporary.c_str(), path.c_str());
    // Saved at once, because the unlink below may overwrite errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    // EEXIST means another process linked its table first, which counts as success.
    if (linked != 0 && error != EEXIST)
        throw xbase::Error(xbase::err::kWriteError,
                           "Tabelle nicht anlegbar: " + path + ": " + std::strerror(error));
    return path;
}

}  // namespace portiva
