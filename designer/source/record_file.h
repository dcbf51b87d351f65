// A file of records for the command-line tools, chosen by its name: a DBF table (".dbf", any
// case) through the table engine with an optional FOR condition, otherwise a CSV file.
//
// The provider returned owns what it read or opened. Single-threaded.
#pragma once

#include <QString>
#include <memory>

#include "record_source.h"

namespace plenvo {

// The records of `path`; nothing, with a German reason in `error`, when the file cannot be used
// (unreadable, a CSV file without records, a FOR condition for a CSV file or one that fails).
std::unique_ptr<RecordSource> openRecordFile(const QString& path, const QString& forCondition,
                                             QString* error);

}  // namespace plenvo
