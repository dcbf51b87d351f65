/*
 * Turns a template table into one XML document and stores it as a file. The document is built
 * whole in memory, first the column definitions and then a line for each record, and goes to disk
 * in a single write at the end. Names, types and text values all pass through one escaping
 * function, so the output stays plain ASCII.
 */
#include <QSaveFile>

#include "template_file.h"
#include "xbase/base/codepage.h"

namespace plenvo {
namespace {

// An attribute value: Windows-1252 characters, everything outside printable ASCII as a numeric
// reference. Characters the code page lacks become '?'; so do the control characters below 32
// that XML cannot carry (tab, line feed and carriage return are written as references).
QByteArray escaped(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    // Going by whole code points turns a character stored as a surrogate pair into one '?' instead
    // of two.
    for (const char32_t cp : text.toUcs4()) {
        const int byte = xbase::unicodeToCp1252(cp);
        // The reference holds the Unicode number, not the code page byte: the euro sign is byte
        // 128 and is written as &#8364;.
        const char32_t c =
            byte < 0 ? U'?' : xbase::cp1252ToUnicode(static_cast<std::uint8_t>(byte));
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '\t' || c == '\n' || c == '\r')
            out += "&#" + QByteArray::number(uint(c)) + ';';
        else if (c < 0x20)
            out += '?';
        else if (c > 126)
            out += "&#" + QByteArray::number(uint(c)) + ';';
        else
            out += static_cast<char>(c);
    }
    return out;
}

QByteArray cellText(const CellValue& v) {
    if (const auto* i = std::get_if<qint64>(&v)) return QByteArray::number(*i);
    if (const auto* s = std::get_if<QString>(&v)) return escaped(*s);
    // Only the blob alternative is left here; base64 uses no character that needs escaping.
    return std::get<QByteArray>(v).toBase64();
}

QByteArray fieldLine(const ColumnDef& c) {
    QByteArray line =
        "<FIELD attrname=\"" + escaped(c.name) + "\" fieldtype=\"" + escaped(c.fieldType) + '"';
    // A width of 0 or less is left out.
    if (c.width > 0) line += " WIDTH=\"" + QByteArray::number(c.width) + '"';
    if (!c.subType.isEmpty()) line += " SUBTYPE=\"" + escaped(c.subType) + '"';
    return line + "/>\n";
}

QByteArray rowLine(const QVector<ColumnDef>& columns, const Row& row) {
    QByteArray line = "<ROW";
    for (int i = 0; i < columns.size() && i < row.size(); ++i) {
        // A null cell gets no attribute, while an empty text gets name="", so the two stay
        // distinct.
        if (row[i]) line += ' ' + escaped(columns[i].name) + "=\"" + cellText(*row[i]) + '"';
    }
    return line + "/>\n";
}

}  // namespace

bool writeTemplateFile(const QString& path, const TemplateTable& table, QString* error) {
    QByteArray out =
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>\n";
    for (const ColumnDef& c : table.columns())
        out += fieldLine(c);
    out += "</FIELDS><PARAMS/></METADATA><ROWDATA>\n";
    for (const Row& r : table.rows())
        out += rowLine(table.columns(), r);
    out += "</ROWDATA></DATAPACKET>\n";

    QSaveFile file(path);
    // The steps run in this order and stop at the first failure. Without a successful commit
    // QSaveFile drops its temporary file, and a file already at the path keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace plenvo
