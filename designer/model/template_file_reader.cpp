/*
 * Turns the bytes of a template file into columns and records. The bytes are first decoded to
 * text, then a token loop collects definitions inside FIELDS and records inside ROWDATA. Each
 * record is sized and matched by the columns known at that moment, so FIELDS has to come before
 * ROWDATA. The table is emptied at the start and filled only after the last token, so a failure on
 * the way leaves no partial content.
 */
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include "packet_reader.h"
#include "template_file.h"
#include "xbase/base/codepage.h"

namespace plenvo {
namespace {

constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;  // templates are a few kilobytes

QString fromCp1252(const QByteArray& bytes) {
    return QString::fromStdString(xbase::cp1252ToUtf8(bytes.toStdString()));
}

// The encoding named in the XML declaration, lower case; empty when none is declared.
QByteArray declaredEncoding(const QByteArray& bytes) {
    if (!bytes.startsWith("<?xml")) return {};
    const QByteArray decl = bytes.left(bytes.indexOf("?>"));
    static const QRegularExpression re(R"(encoding\s*=\s*["']([^"']+)["'])");
    // Latin-1 gives every byte a character, so the declaration can be searched before the encoding
    // is known.
    const auto m = re.match(QString::fromLatin1(decl));
    return m.hasMatch() ? m.captured(1).toLower().toLatin1() : QByteArray();
}

// The file's text, decoded as it declares; the declaration itself is dropped, since the reader
// then works on text, not bytes.
bool decode(QByteArray bytes, QString& text, QString* error) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // A UTF-16 byte order mark decides alone; the declared encoding is not consulted. The decoder
    // takes the byte order from the mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        text = QStringDecoder(QStringDecoder::Utf16)(bytes);
    } else {
        const QByteArray enc = declaredEncoding(bytes);
        // Latin-1 and ASCII files are read as Windows-1252 too, so a byte 0x80 becomes the euro
        // sign there instead of a control character.
        static const QList<QByteArray> cp1252 = {"windows-1252", "cp1252",  "iso-8859-1",
                                                 "latin1",       "latin-1", "us-ascii"};
        if (enc.isEmpty() || enc == "utf-8" || enc == "utf8") {
            QStringDecoder utf8(QStringDecoder::Utf8);
            text = utf8(bytes);
            // hasError() has an answer only after the assignment above, which does the decoding.
            // One bad sequence, such as a lone 0xE4, makes the whole file Windows-1252, even if it
            // declares UTF-8.
            if (utf8.hasError()) text = fromCp1252(bytes);
        } else if (cp1252.contains(enc)) {
            text = fromCp1252(bytes);
        } else {
            QStringDecoder other(enc.constData());
            if (!other.isValid()) {
                if (error)
                    *error = QStringLiteral("Unbekannte Zeichenkodierung \"%1\"")
                                 .arg(QString::fromLatin1(enc));
                return false;
            }
            text = other(bytes);
        }
    }
    if (text.startsWith(QLatin1String("<?xml")))
        text.remove(0, text.indexOf(QLatin1String("?>")) + 2);
    return true;
}

// References to 128..159 name the Windows-1252 characters of those byte values.
QString windowsControls(QString s) {
    for (QChar& c : s) {
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0) {
            c = QChar(static_cast<char16_t>(
                xbase::cp1252ToUnicode(static_cast<std::uint8_t>(c.unicode()))));
        }
    }
    return s;
}

// A value that does not fit its column's kind is kept as text, so one bad cell does not fail the
// reading.
Cell parseCell(const ColumnDef& column, const QString& value) {
    switch (column.kind) {
        case ColumnKind::Integer: {
            static const QRegularExpression integer(R"(^\s*-?\d+\s*$)");
            bool ok = false;
            const qint64 v = value.trimmed().toLongLong(&ok);
            // toLongLong reports overflow through ok, so 99999999999999999999999 stays text. The
            // pattern also turns away forms the conversion accepts: " 42 " gives 42, but "+5"
            // stays text.
            if (ok && integer.match(value).hasMatch()) return CellValue(v);
            return CellValue(value);  // not an integer: kept, reads as 0
        }
        case ColumnKind::Text: {
            const QString t = windowsControls(value);
            // Width 0 means no limit; with width 4, "neu und lang" becomes "neu ".
            return CellValue(column.width > 0 ? t.left(column.width) : t);
        }
        case ColumnKind::Blob: {
            // Without the abort option, invalid characters would be skipped and "%%%" would pass
            // as an empty blob.
            auto r = QByteArray::fromBase64Encoding(value.toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
            if (r) return CellValue(*r);
            return CellValue(value);
        }
        case ColumnKind::Other:
            break;
    }
    return CellValue(windowsControls(value));
}

// The first match counts. A missing attribute gives a null string, which toInt() turns into 0.
QString attribute(const QVector<PacketAttribute>& attrs, const QString& name) {
    for (const auto& a : attrs) {
        if (a.name.compare(name, Qt::CaseInsensitive) == 0) return a.value;
    }
    return {};
}

bool named(const PacketReader& xml, const char* name) {
    return xml.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

ColumnDef readField(const QVector<PacketAttribute>& attrs) {
    ColumnDef c;
    c.name = attribute(attrs, "attrname");
    c.fieldType = attribute(attrs, "fieldtype");
    c.subType = attribute(attrs, "subtype");
    // A missing, unreadable or negative width becomes 0, which parseCell takes as unlimited.
    c.width = qMax(0, attribute(attrs, "width").toInt());
    c.kind = columnKindOf(c.fieldType);
    return c;
}

// The columns as declared, each name once: a repeated definition is ignored.
class ColumnList {
  public:
    void add(ColumnDef column) {
        const QString key = column.name.toLower();
        if (index_.contains(key)) return;
        // Must run before the append: the size is still the position the new column is about to
        // get.
        index_.insert(key, columns_.size());
        columns_.append(std::move(column));
    }
    // Gives -1 for an unknown name. The hash keeps a lookup from growing with the number of
    // columns, which matters because readRow asks once per attribute.
    int indexOf(QStringView name) const { return index_.value(name.toString().toLower(), -1); }
    const QVector<ColumnDef>& columns() const { return columns_; }

  private:
    QVector<ColumnDef> columns_;
    QHash<QString, int> index_;
};

// A row, or nothing for the original image (1) and deleted rows (2) of a change log. Of a
// repeated attribute the first counts; attributes that name no column are ignored.
std::optional<Row> readRow(const ColumnList& columns, const QVector<PacketAttribute>& attrs) {
    const int state = attribute(attrs, "RowState").toInt();
    // Tests the two low bits: 1, 2 and 3 are skipped, while 8 or a missing RowState (0) is read.
    if (state & 3) return std::nullopt;
    Row row(columns.columns().size());
    for (const auto& a : attrs) {
        const int i = columns.indexOf(a.name);
        // parseCell always returns a value, so a filled cell shows that the attribute has already
        // occurred in this row.
        if (i >= 0 && !row[i]) row[i] = parseCell(columns.columns()[i], a.value);
    }
    return row;
}

}  // namespace

bool readTemplateBytes(const QByteArray& bytes, TemplateTable& table, QString* error) {
    table.setColumns({});
    QString text;
    if (!decode(bytes, text, error)) return false;

    PacketReader xml(text);
    const auto first = xml.next();
    // Well-formed XML with another root, such as an html page, is refused here with its own
    // message.
    if (first != PacketReader::Token::StartElement || !named(xml, "DATAPACKET")) {
        if (error)
            *error = first == PacketReader::Token::Error ? xml.errorString()
                                                         : QStringLiteral("Kein Datenpaket");
        return false;
    }
    ColumnList columns;
    QVector<Row> rows;
    bool inFields = false, inRows = false;
    for (auto token = xml.next(); token != PacketReader::Token::EndDocument; token = xml.next()) {
        if (token == PacketReader::Token::Error) {
            if (error)
                *error =
                    QStringLiteral("%1 (Zeile %2)").arg(xml.errorString()).arg(xml.lineNumber());
            return false;
        }
        // Leaving a section clears its flag, so a FIELD or ROW outside its section is ignored.
        if (token == PacketReader::Token::EndElement) {
            if (named(xml, "FIELDS")) inFields = false;
            if (named(xml, "ROWDATA")) inRows = false;
            continue;
        }
        if (named(xml, "FIELDS")) {
            inFields = true;
        } else if (named(xml, "ROWDATA")) {
            inRows = true;
        } else if (inFields && named(xml, "FIELD")) {
            columns.add(readField(xml.attributes()));
        } else if (inRows && named(xml, "ROW")) {
            if (auto row = readRow(columns, xml.attributes())) rows.append(std::move(*row));
            xml.skipElement();  // nested data sets are not part of a template
        }
    }
    // Reached only when the document was read to its end without an error.
    table.setColumns(columns.columns());
    table.setRows(std::move(rows));
    return true;
}

bool readTemplateFile(const QString& path, TemplateTable& table, QString* error) {
    // Emptied here as well, because the two returns below come before readTemplateBytes could do
    // it.
    table.setColumns({});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    // Checked before readAll(), so an oversized file is not brought into memory.
    if (file.size() > kMaxFileSize) {
        if (error) *error = QStringLiteral("Datei ist zu groß für eine Label-Datei");
        return false;
    }
    return readTemplateBytes(file.readAll(), table, error);
}

}  // namespace plenvo
