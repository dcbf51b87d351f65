/*
 * Answers the record questions from a DbfRecords that is opened on demand. The questions go
 * through table(), which calls Connect if no attempt was made yet; after a failed attempt it gives
 * null, and each method then answers as a source without records.
 */
#include "database_source.h"

#include <QDir>
#include <QFileInfo>

#include "dbf_records.h"

namespace plenvo {

DatabaseSource::DatabaseSource(const QString& dataDir) : dataDir_(dataDir) {}

DatabaseSource::~DatabaseSource() = default;

QString DatabaseSource::tablePath(const QString& dataDir) {
    const QFileInfo given(dataDir);
    // The suffix is compared without regard to case, so "LAGER.DBF" is taken as the table itself,
    // but a directory with such a name remains a directory.
    if (given.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0 && !given.isDir())
        return dataDir;
    return QDir(dataDir).filePath(stockTableName());
}

bool DatabaseSource::Connect() {
    // Set even if opening fails, so later questions do not try the file again; only another
    // Connect does.
    tried_ = true;
    auto table = std::make_unique<DbfRecords>();
    // The reason is not wanted here: the caller tells that the data could not be opened.
    const bool open = table->open(tablePath(dataDir_), {}, nullptr);
    table_ = open ? std::move(table) : nullptr;
    return open;
}

DbfRecords* DatabaseSource::table() {
    if (!tried_) Connect();
    return table_.get();
}

bool DatabaseSource::GetFirst() {
    DbfRecords* t = table();
    return t && t->GetFirst();
}

bool DatabaseSource::GetNext() {
    DbfRecords* t = table();
    return t && t->GetNext();
}

bool DatabaseSource::GetEof() {
    DbfRecords* t = table();
    return !t || t->GetEof();
}

QString DatabaseSource::GetExpr(const QString& expression) {
    DbfRecords* t = table();
    return t ? t->GetExpr(expression) : expression;
}

}  // namespace plenvo
