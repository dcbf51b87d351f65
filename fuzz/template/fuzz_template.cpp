// The template file reader: the input is a template file. It is read into a template table;
// a file that reads must give each column name once and rows of one cell per column.
#include <QByteArray>
#include <QSet>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "designer/model/template_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plenvo::TemplateTable table;
    QString error;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!plenvo::readTemplateBytes(bytes, table, &error)) return 0;
    QSet<QString> names;
    for (const auto& c : table.columns())
        names.insert(c.name.toLower());
    if (names.size() != table.columns().size()) std::abort();  // a column name twice
    for (const auto& row : table.rows())
        if (row.size() != table.columns().size()) std::abort();
    return 0;
}
