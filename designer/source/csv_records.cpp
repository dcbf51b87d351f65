/*
 * Reads CSV bytes into a header and records, and serves field values by name at a cursor. load
 * hands the file's bytes to parse, which decodes and splits them and puts the cursor before the
 * first record, so GetFirst or GetNext must run before GetExpr can return a record's value. Names
 * are resolved against the header through a cache that parse clears.
 */
#include "csv_records.h"

#include <QFile>
#include <QStringDecoder>

#include "xbase/base/codepage.h"

namespace plenvo {
namespace {

QString decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        return text;
    }
    // Bytes that fail as UTF-8 are read again one by one as code page 1252, where a lone 0xFC is
    // ü.
    text.clear();
    text.reserve(bytes.size());
    for (char b : bytes)
        text += QChar(xbase::cp1252ToUnicode(static_cast<std::uint8_t>(b)));
    return text;
}

// Takes the first comma, semicolon or tab outside quotes in the first line, so "a,b";c gives the
// semicolon; a line with none of them gives the comma.
QChar separatorOf(const QString& text) {
    bool quoted = false;
    for (QChar c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        if (c == ',' || c == ';' || c == '\t') return c;
    }
    return ',';
}

// Splits CSV text into lines of fields. False when a quoted field is not closed; `line` is then
// the line where it began.
bool splitCsv(const QString& text, QVector<QStringList>& rows, int& line) {
    const QChar sep = separatorOf(text);
    QStringList row;
    QString field;
    bool quoted = false, wasQuoted = false;
    int startLine = 1;
    line = 1;
    auto endRow = [&] {
        row << field;
        // A blank line is dropped, but a line holding only "" is kept as one empty field.
        if (row.size() > 1 || !row[0].isEmpty() || wasQuoted) rows << row;
        row.clear();
        field.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Counted inside quotes too, because a quoted field may span lines.
        if (c == '\n') ++line;
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = wasQuoted = true;
            startLine = line;
        } else if (c == sep) {
            row << field;
            field.clear();
        } else if (c == '\n') {
            endRow();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (quoted) {
        line = startLine;
        return false;
    }
    // Ends a last line that has no line break; after a final break the row is blank and endRow
    // drops it.
    endRow();
    return true;
}

}  // namespace

bool CsvRecords::load(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) {
            *error =
                QStringLiteral("Datei %1 kann nicht gelesen werden: %2").arg(path, f.errorString());
        }
        return false;
    }
    if (parse(f.readAll(), error)) return true;
    if (error) *error = QStringLiteral("Datei %1: %2").arg(path, *error);
    return false;
}

bool CsvRecords::parse(const QByteArray& bytes, QString* error) {
    QVector<QStringList> rows;
    int line = 0;
    if (!splitCsv(decode(bytes), rows, line)) {
        if (error) {
            *error =
                QStringLiteral("Anführungszeichen in Zeile %1 wird nicht geschlossen").arg(line);
        }
        return false;
    }
    if (rows.isEmpty()) {
        if (error) *error = QStringLiteral("keine Kopfzeile mit Feldnamen");
        return false;
    }
    // Members change only after both checks, so a failed parse leaves the earlier records in
    // place.
    header_ = rows.takeFirst();
    records_ = std::move(rows);
    current_ = -1;
    fieldCache_.clear();
    return true;
}

bool CsvRecords::GetFirst() {
    current_ = 0;
    return current_ < recordCount();
}

bool CsvRecords::GetNext() {
    // Stops one past the last record, so repeated calls stay at the end.
    if (current_ < recordCount()) ++current_;
    return current_ < recordCount();
}

bool CsvRecords::GetEof() {
    return recordCount() == 0 || current_ >= recordCount();
}

// An exact header match wins, then the trimmed name without regard to case, then the part after
// the last dot: Kunden.Name finds a column called name. Misses are cached as -1.
int CsvRecords::fieldOf(const QString& expression) {
    const auto cached = fieldCache_.constFind(expression);
    if (cached != fieldCache_.constEnd()) return *cached;
    int field = static_cast<int>(header_.indexOf(expression));
    const QString bare = expression.trimmed();
    const QString tail = bare.mid(bare.lastIndexOf('.') + 1);
    for (const QString& name : {bare, tail}) {
        for (int i = 0; field < 0 && i < header_.size(); ++i) {
            if (header_[i].trimmed().compare(name, Qt::CaseInsensitive) == 0) field = i;
        }
    }
    fieldCache_.insert(expression, field);
    return field;
}

bool CsvRecords::answers(const QString& expression, QString*) {
    return fieldOf(expression) >= 0;
}

// An unknown name returns itself; without a current record, or when the record is too short for
// the field, the result is empty.
QString CsvRecords::GetExpr(const QString& expression) {
    const int field = fieldOf(expression);
    if (field < 0) return expression;
    if (current_ < 0 || current_ >= recordCount()) return {};
    const QStringList& record = records_[current_];
    return field < record.size() ? record[field] : QString();
}

}  // namespace plenvo
