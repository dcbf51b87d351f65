// plenvo-cli dump: the column definitions and every row of a template file, as text or JSON.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "commands.h"
#include "designer/model/template_file.h"

namespace plenvo::cli {
namespace {

// Width and subtype appear only when set: a fieldType of "C" with width 10 and no subtype gives
// "C(10)", with width 0 just "C".
QString columnType(const ColumnDef& c) {
    QString t = c.fieldType;
    if (c.width > 0) t += QStringLiteral("(%1)").arg(c.width);
    if (!c.subType.isEmpty()) t += QStringLiteral(" %1").arg(c.subType);
    return t;
}

// Integers print bare and strings in quotes, so the number 5 and the text "5" stay distinct.
// Anything else is taken to be a QByteArray, shown by size only; std::get would throw if the
// variant held another type.
QString cellText(const CellValue& v) {
    if (const auto* i = std::get_if<qint64>(&v)) return QString::number(*i);
    if (const auto* s = std::get_if<QString>(&v)) {
        QString q = *s;
        // Backslashes are doubled first; done later, the ones added for quotes and line breaks
        // would be doubled too. Escaping the line breaks keeps a row on one output line.
        q.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n").replace('\r', "\\r");
        return '"' + q + '"';
    }
    return QStringLiteral("(%1 Bytes)").arg(std::get<QByteArray>(v).size());
}

// Unlike the text form, binary cells are written in full as Base64, which is pure ASCII and so
// passes through fromLatin1 unchanged.
QJsonValue cellJson(const CellValue& v) {
    if (const auto* i = std::get_if<qint64>(&v)) return QJsonValue(*i);
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    return QString::fromLatin1(std::get<QByteArray>(v).toBase64());
}

void printText(const TemplateTable& t) {
    std::printf("Spalten:\n");
    for (int i = 0; i < t.columns().size(); ++i) {
        std::printf("  %2d %-8s %s\n", i + 1, qPrintable(t.columns()[i].name),
                    qPrintable(columnType(t.columns()[i])));
    }
    std::printf("Zeilen: %d\n", static_cast<int>(t.rows().size()));
    for (int r = 0; r < t.rows().size(); ++r) {
        QStringList cells;
        for (int i = 0; i < t.columns().size(); ++i) {
            // An empty cell is left out of the line rather than shown as a blank value. Cells are
            // looked up by column index, so a row needs a cell for each column.
            if (const Cell& c = t.rows()[r][i]) cells << t.columns()[i].name + '=' + cellText(*c);
        }
        std::printf("  %d: %s\n", r + 1, qPrintable(cells.join(' ')));
    }
}

void printJson(const QString& path, const TemplateTable& t) {
    QJsonArray columns, rows;
    for (const ColumnDef& c : t.columns()) {
        QJsonObject o{{"name", c.name}, {"type", c.fieldType}};
        if (c.width > 0) o["width"] = c.width;
        if (!c.subType.isEmpty()) o["subtype"] = c.subType;
        columns.append(o);
    }
    for (const Row& r : t.rows()) {
        QJsonObject o;
        for (int i = 0; i < t.columns().size(); ++i) {
            // An empty cell gets no key at all, not a JSON null, so readers must treat a missing
            // key as empty.
            if (r[i]) o[t.columns()[i].name] = cellJson(*r[i]);
        }
        rows.append(o);
    }
    const QJsonObject doc{{"file", path}, {"columns", columns}, {"rows", rows}};
    std::fwrite(QJsonDocument(doc).toJson().constData(), 1,
                static_cast<size_t>(QJsonDocument(doc).toJson().size()), stdout);
}

}  // namespace

int runDump(const QStringList& args) {
    const bool json = args.contains("--json");
    QStringList files = args;
    // Taking the flag out first lets it stand before or after the file name. What remains must be
    // exactly one name, and a leftover dash argument is reported by name before the count is
    // checked.
    files.removeAll("--json");
    for (const QString& a : files) {
        if (a.startsWith('-')) return usageError(QStringLiteral("unbekannte Option \"%1\"").arg(a));
    }
    if (files.size() != 1)
        return usageError(QStringLiteral("dump erwartet genau eine Label-Datei"));

    const QString path = QFileInfo(files[0]).absoluteFilePath();
    TemplateTable table;
    QString error;
    if (!readTemplateFile(path, table, &error)) {
        std::fprintf(stderr, "Datei %s kann nicht geladen werden.\n%s\n", qPrintable(path),
                     qPrintable(error));
        return 1;
    }
    if (json) {
        printJson(path, table);
    } else {
        printText(table);
    }
    return 0;
}

}  // namespace plenvo::cli
