// Records from a CSV file, as a record source for the command-line tools.
//
// The first line names the fields; every further line is one record. Fields are separated by the
// first comma, semicolon or tab found outside quotes in the header line; a field in double quotes
// may hold separators, line breaks and doubled quotes. The file is read as UTF-8 when it is valid
// UTF-8 (a leading byte-order mark is dropped) and as Windows-1252 otherwise. Empty lines are not
// records.
//
// An expression is answered with the field of the current record whose name is the expression
// text; failing that, whose name equals it without regard to case and surrounding blanks; failing
// that, whose name is the part after the expression's last "." (so "artikel.ean" finds a field
// "ean"). An expression that names no field stands for itself, as it does without a record
// source. A record shorter than the header has empty values for the fields it lacks.
//
// The whole file is held in memory. Single-threaded.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include "record_source.h"

namespace plenvo {

class CsvRecords : public RecordSource {
  public:
    // Reads the file; false with a German reason in `error` when it cannot be read or parsed.
    bool load(const QString& path, QString* error);
    // Parses file contents, for load and for tests.
    bool parse(const QByteArray& bytes, QString* error);

    const QStringList& fieldNames() const { return header_; }
    int recordCount() const { return static_cast<int>(records_.size()); }
    // Index of the current record, -1 before the first.
    int current() const { return current_; }

    bool GetFirst() override;
    bool GetNext() override;
    bool GetEof() override;
    QString GetExpr(const QString& expression) override;
    // A field answers an expression as GetExpr finds it; the record number counts the
    // records after the header from 1.
    bool answers(const QString& expression, QString* reason) override;
    QStringList columnNames() const override { return header_; }
    long recordNumber() const override {
        return current_ >= 0 && current_ < recordCount() ? current_ + 1 : 0;
    }

  private:
    int fieldOf(const QString& expression);

    QStringList header_;
    QVector<QStringList> records_;
    int current_ = -1;
    QHash<QString, int> fieldCache_;
};

}  // namespace plenvo
