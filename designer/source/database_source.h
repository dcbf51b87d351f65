// The database source: the stock table "prolag" of a data directory (or the table the directory
// names when it is a ".dbf" file), read-only through `DbfRecords`.
//
// `Connect` opens the table afresh and answers whether it is open; the other questions open it on
// first use. While the table cannot be opened the source has no records (first and next false, at
// its end), so a print run prints nothing rather than sheets of expression texts, and expressions
// stand for themselves. Owns its table. Single-threaded.
#pragma once

#include <QString>
#include <memory>

#include "record_source.h"

namespace plenvo {

class DbfRecords;

class DatabaseSource : public RecordSource {
  public:
    explicit DatabaseSource(const QString& dataDir);
    ~DatabaseSource() override;

    // Opens the table afresh; false when it cannot be opened.
    bool Connect();

    bool GetFirst() override;
    bool GetNext() override;
    bool GetEof() override;
    QString GetExpr(const QString& expression) override;

    // The file name of the stock table in the data directory.
    static QString stockTableName() { return QStringLiteral("prolag.dbf"); }
    // The table of a data directory: the file itself when it names a ".dbf" file, otherwise the
    // stock table in it.
    static QString tablePath(const QString& dataDir);

  private:
    // The open table, opened on first use; nothing while it cannot be opened.
    DbfRecords* table();

    QString dataDir_;
    std::unique_ptr<DbfRecords> table_;
    bool tried_ = false;
};

}  // namespace plenvo
