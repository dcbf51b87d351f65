// The in-memory template table: ordered records with a cursor and a change log.
//
// It stands in for the platform's in-memory client table. Records keep the order in which they
// were placed: appending places a record after the last one, inserting before the current one,
// and the cursor stays on a record just placed; deleting makes the following record current (the
// previous one when the last was deleted). The change log is a snapshot of the records at the last
// commit: revert restores it, commit replaces it. Columns are found by name without regard to
// case; access to a column the table does not have throws `ColumnError` with the platform's text.
// Owned by the template store; single-threaded.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>
#include <stdexcept>
#include <variant>

#include "template_columns.h"

namespace plenvo {

// A cell: null, an integer, a text or the bytes of a blob.
using CellValue = std::variant<qint64, QString, QByteArray>;
using Cell = std::optional<CellValue>;
using Row = QVector<Cell>;

class ColumnError : public std::runtime_error {
  public:
    explicit ColumnError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

class TemplateTable {
  public:
    // Structure and state.
    void close();
    // Opens the table on its first record; a table without columns cannot be opened.
    bool open();
    bool isActive() const { return active_; }
    void setColumns(QVector<ColumnDef> columns);
    const QVector<ColumnDef>& columns() const { return columns_; }
    // Index of a column by name (case-insensitive), -1 when there is none.
    int columnIndex(const QString& name) const;

    // Records, for reading and writing whole tables. Setting them also commits.
    const QVector<Row>& rows() const { return rows_; }
    void setRows(QVector<Row> rows);

    // Navigation.
    int recordCount() const { return rows_.size(); }
    void first();
    void next();
    bool eof() const { return eof_; }
    int cursor() const { return cursor_; }
    // Goes to the first record whose integer column `name` holds `value`; false if none.
    bool locate(const QString& name, qint64 value);

    // Editing at the cursor.
    void append();
    void insert();
    void remove();
    Cell value(const QString& name) const;
    // The value of a column in any record, without moving the cursor.
    Cell valueAt(int row, const QString& name) const;
    void setValue(const QString& name, Cell value);

    // Change log.
    bool hasChanges() const { return changed_; }
    void commit();
    void revert();

  private:
    int requireColumn(const QString& name) const;
    void requireActive() const;
    void requireRecord() const;

    QVector<ColumnDef> columns_;
    QVector<Row> rows_;
    QVector<Row> base_;
    int cursor_ = 0;
    bool eof_ = true;
    bool active_ = false;
    bool changed_ = false;
};

}  // namespace plenvo
