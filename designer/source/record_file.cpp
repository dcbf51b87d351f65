/*
 * Picks a record provider from the path's suffix and hands it over only after it has opened or
 * loaded; on failure the result stays null and the one exit passes the collected reason on, if the
 * caller gave a place for it.
 */
#include "record_file.h"

#include <QFileInfo>

#include "csv_records.h"
#include "dbf_records.h"

namespace plenvo {

std::unique_ptr<RecordSource> openRecordFile(const QString& path, const QString& forCondition,
                                             QString* error) {
    QString reason;
    std::unique_ptr<RecordSource> records;
    if (QFileInfo(path).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0) {
        auto table = std::make_unique<DbfRecords>();
        if (table->open(path, forCondition, &reason)) records = std::move(table);
    } else if (!forCondition.isEmpty()) {
        reason =
            QStringLiteral("Eine Bedingung gilt nur für DBF-Tabellen, nicht für %1.").arg(path);
    } else {
        auto csv = std::make_unique<CsvRecords>();
        if (csv->load(path, &reason)) {
            // A CSV file that loads but holds no records is refused here, so callers can count on
            // a first record.
            if (csv->recordCount() > 0) {
                records = std::move(csv);
            } else {
                reason = QStringLiteral("Datei %1 enthält keine Datensätze.").arg(path);
            }
        }
    }
    if (!records && error) *error = reason;
    return records;
}

}  // namespace plenvo
