// The record source interface: where the records of a print run and the values of expressions
// come from.
//
// The painter, the print run, the preview, the design surface and the element dialogs ask the
// designer's `TDataConnect` for the first and the next record, for the end of the records, for
// the value of an expression and for an edited expression; it passes every question to the one
// source it holds. Sources: the expression texts themselves (no source, `ExpressionTexts`), a DBF
// table (`DbfRecords`, also the stock table of the database source), a CSV file (`CsvRecords`),
// and the automation host's events (the automation object, designer/automation). Single-threaded.
#pragma once

#include <QString>
#include <QStringList>

namespace plenvo {

class RecordSource {
  public:
    virtual ~RecordSource() = default;

    // Position on the first record; true when there is one. Each call starts again at the first.
    virtual bool GetFirst() = 0;
    // Move to the next record; true when there is one.
    virtual bool GetNext() = 0;
    // True when no further record follows the current one.
    virtual bool GetEof() = 0;
    // The value of an expression for the current record.
    virtual QString GetExpr(const QString& expression) = 0;
    // The expression as the source's user edited it; only a host edits, so by default unchanged.
    virtual QString EditExpr(const QString& expression) { return expression; }
    // Why the records ended early (a read error of the source), empty when they ended normally.
    virtual QString lastError() const { return {}; }

    // Questions of a file of records, asked before printing so that an expression the data cannot
    // answer is found before the first sheet. A host answers every expression itself, so the
    // defaults say so.
    //
    // Whether the data has a value for the expression on the current record (rather than the
    // expression standing for itself); when not, `reason` may say why.
    virtual bool answers(const QString& expression, QString* reason) {
        (void)expression;
        (void)reason;
        return true;
    }
    // The names of the data's columns, for messages.
    virtual QStringList columnNames() const { return {}; }
    // The number of the current record as the data counts it (from 1), 0 when it has none.
    virtual long recordNumber() const { return 0; }
};

}  // namespace plenvo
