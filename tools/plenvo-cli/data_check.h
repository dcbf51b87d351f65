// The batch printer's check of its data before the first sheet.
//
// Every expression and barcode element of the template is asked of the data on its first record:
// an expression the data has no column for would print its own text on every label, so each one
// is named, with the columns the data has. Then every record's barcode values are checked as their
// symbology encodes them (designer/render/barcode_check.h), each problem named with the record's
// number. The records are walked through the provider itself; the print run starts again at the
// first. Single-threaded.
#pragma once

#include <QString>
#include <QStringList>

namespace plenvo {

class RecordSource;
class DesignerContext;

namespace cli {

struct DataCheck {
    QStringList missing;   // one line per expression the data cannot answer
    QStringList barcodes;  // one line per record and barcode value that does not encode
};

// Checks the open template of `ctx` against `records`; `source` names the data in the lines.
DataCheck checkData(DesignerContext& ctx, RecordSource& records, const QString& source);

}  // namespace cli
}  // namespace plenvo
