/*
 * Answers record and expression questions through the provider that fits SourceMode, or with a
 * fixed value when there is none. The database provider is made lazily: the first question after
 * SelectDatabase tries the table once, and a failed try leaves NoRecords in place, so later
 * questions do not try again. Connect is the way to force a fresh attempt.
 */
#include "data_connect.h"

#include <QDir>
#include <QFileInfo>

#include "dbf_records.h"

namespace plenvo {
namespace {

// The answers of a database source whose table is not open: no records, expressions stand for
// themselves.
class NoRecords : public AutomationProvider {
  public:
    bool FireGetFirst() override { return false; }
    bool FireGetNext() override { return false; }
    bool FireGetEof() override { return true; }
    QString FireGetExpr(const QString& expression) override { return expression; }
    QString FireEditExpr(const QString& expression) override { return expression; }
};

}  // namespace

QString TDataConnect::tablePath(const QString& dataDir) {
    const QFileInfo given(dataDir);
    // A directory whose own name ends in ".dbf" still counts as a directory. A file "/d/x.DBF"
    // comes back unchanged, while "/daten" gives "/daten/prolag.dbf".
    if (given.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0 && !given.isDir())
        return dataDir;
    return QDir(dataDir).filePath(stockTableName());
}

void TDataConnect::SelectDatabase(const QString& dataDir) {
    SourceMode = smDatabase;
    DataDir = dataDir;
    // Dropping the provider and the flag together makes provider() open the table of the new
    // directory instead of answering from the old one.
    database_.reset();
    databaseTried_ = false;
}

bool TDataConnect::openDatabase() {
    // Set before the outcome is known, so that a failure counts as a try too.
    databaseTried_ = true;
    auto table = std::make_unique<DbfRecords>();
    // No filter condition is given, and the reason for a failure is not asked for; callers learn
    // only true or false.
    const bool open = table->open(tablePath(DataDir), {}, nullptr);
    if (open) {
        database_ = std::move(table);
    } else {
        database_ = std::make_unique<NoRecords>();
    }
    return open;
}

AutomationProvider* TDataConnect::provider() {
    switch (SourceMode) {
        case smAutomation:
            return ActiveItf;
        case smDatabase:
            if (!databaseTried_) openDatabase();
            return database_.get();
        case smNone:
            break;
    }
    return nullptr;
}

bool TDataConnect::Connect() {
    // The other modes have no table to open, so there is nothing that could fail.
    if (SourceMode != smDatabase) return true;
    return openDatabase();
}

bool TDataConnect::GetFirst() {
    AutomationProvider* p = provider();
    return p ? p->FireGetFirst() : true;
}

bool TDataConnect::GetNext() {
    AutomationProvider* p = provider();
    return p ? p->FireGetNext() : true;
}

bool TDataConnect::GetEof() {
    AutomationProvider* p = provider();
    // Without a provider the end is never reported, whereas NoRecords reports it at once.
    return p ? p->FireGetEof() : false;
}

QString TDataConnect::GetExpr(const QString& expression) {
    AutomationProvider* p = provider();
    return p ? p->FireGetExpr(expression) : expression;
}

QString TDataConnect::EditExpr(const QString& expression) {
    // Editing an expression is the automation client's business only.
    AutomationProvider* p = SourceMode == smAutomation ? ActiveItf : nullptr;
    return p ? p->FireEditExpr(expression) : expression;
}

}  // namespace plenvo
