/*
 * Keeps records, cursor, end flag and snapshot in step with each other. Edits touch only the
 * working records and raise the changed flag; commit copies them into the snapshot and revert
 * copies them back. Setting columns closes the table and drops its records, so columns come first,
 * then records, then open.
 */
#include "template_table.h"

namespace plenvo {

void TemplateTable::close() {
    active_ = false;
    rows_.clear();
    base_.clear();
    cursor_ = 0;
    eof_ = true;
    changed_ = false;
}

bool TemplateTable::open() {
    active_ = !columns_.isEmpty();
    // Opening a table without records succeeds, but the end flag is set at once.
    first();
    return active_;
}

void TemplateTable::setColumns(QVector<ColumnDef> columns) {
    close();
    columns_ = std::move(columns);
}

int TemplateTable::columnIndex(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int TemplateTable::requireColumn(const QString& name) const {
    const int i = columnIndex(name);
    if (i < 0) throw ColumnError(QStringLiteral("Feld '%1' nicht gefunden").arg(name));
    return i;
}

void TemplateTable::requireActive() const {
    if (!active_) {
        throw ColumnError(
            QStringLiteral("Operation für eine geschlossene Datenmenge nicht zulässig"));
    }
}

void TemplateTable::requireRecord() const {
    requireActive();
    if (rows_.isEmpty()) throw ColumnError(QStringLiteral("Keine Datensätze vorhanden"));
}

void TemplateTable::setRows(QVector<Row> rows) {
    // Gives every record one cell per column, padding with nulls or cutting, because the other
    // methods index cells by column without a check.
    for (Row& r : rows)
        r.resize(columns_.size());
    rows_ = std::move(rows);
    commit();
    first();
}

void TemplateTable::first() {
    cursor_ = 0;
    eof_ = rows_.isEmpty();
}

void TemplateTable::next() {
    if (cursor_ + 1 < rows_.size()) {
        ++cursor_;
    } else {
        // The cursor stays on the last record. With three records it goes 0, 1, 2, and the third
        // call leaves it at 2 and sets the end flag.
        eof_ = true;
    }
}

bool TemplateTable::locate(const QString& name, qint64 value) {
    const int c = requireColumn(name);
    for (int i = 0; i < rows_.size(); ++i) {
        const Cell& cell = rows_[i][c];
        // Null cells and cells of another type are passed over. Without a match, cursor and end
        // flag keep their state.
        if (cell && std::holds_alternative<qint64>(*cell) && std::get<qint64>(*cell) == value) {
            cursor_ = i;
            eof_ = false;
            return true;
        }
    }
    return false;
}

void TemplateTable::append() {
    requireActive();
    rows_.append(Row(columns_.size()));
    cursor_ = rows_.size() - 1;
    eof_ = false;
    changed_ = true;
}

void TemplateTable::insert() {
    requireActive();
    const int at = rows_.isEmpty() ? 0 : qBound(0, cursor_, rows_.size());
    rows_.insert(at, Row(columns_.size()));
    cursor_ = at;
    eof_ = false;
    changed_ = true;
}

void TemplateTable::remove() {
    requireRecord();
    rows_.removeAt(cursor_);
    // Removing index 2 of three records leaves two, so the cursor falls back to 1; removing index
    // 0 keeps 0, now the following record.
    if (cursor_ >= rows_.size()) cursor_ = qMax(0, static_cast<int>(rows_.size()) - 1);
    eof_ = rows_.isEmpty();
    changed_ = true;
}

Cell TemplateTable::value(const QString& name) const {
    return valueAt(cursor_, name);
}

Cell TemplateTable::valueAt(int row, const QString& name) const {
    // The column is checked first, so an unknown name is reported even on a closed or empty table.
    const int c = requireColumn(name);
    requireRecord();
    if (row < 0 || row >= rows_.size()) throw ColumnError(QStringLiteral("Kein solcher Datensatz"));
    return rows_[row][c];
}

void TemplateTable::setValue(const QString& name, Cell value) {
    const int c = requireColumn(name);
    requireRecord();
    // Only text is cut, and only where the column has a width: at width 5 "Etikett" becomes
    // "Etike".
    if (value && std::holds_alternative<QString>(*value) && columns_[c].width > 0) {
        value = std::get<QString>(*value).left(columns_[c].width);
    }
    rows_[cursor_][c] = std::move(value);
    changed_ = true;
}

void TemplateTable::commit() {
    // QVector shares its data until one side is edited, so the copy itself is cheap.
    base_ = rows_;
    changed_ = false;
}

void TemplateTable::revert() {
    rows_ = base_;
    changed_ = false;
    // The cursor keeps its index where it can: 4 becomes 2 when three records come back, and 0
    // when none do.
    cursor_ = qBound(0, cursor_, qMax(0, static_cast<int>(rows_.size()) - 1));
    eof_ = rows_.isEmpty();
}

}  // namespace plenvo
