// The automation provider: what an automation object answers the record source.
//
// When an automation client drives the designer, the record source forwards every question to
// the automation object most recently created in the process, through these five operations.
// The automation server implements them by raising the client's events; the command-line tools
// implement them over a file of records; tests implement them with scripted answers. The record
// source borrows the provider and never owns it. Single-threaded: called on the main thread while
// a client's call waits.
#pragma once

#include <QString>
#include <QStringList>

namespace plenvo {

class AutomationProvider {
  public:
    virtual ~AutomationProvider() = default;

    // Position on the first record; true when there is one. Each call starts again at the first.
    virtual bool FireGetFirst() = 0;
    // Move to the next record; true when there is one.
    virtual bool FireGetNext() = 0;
    // True when no further record follows the current one.
    virtual bool FireGetEof() = 0;
    // The value of an expression for the current record.
    virtual QString FireGetExpr(const QString& expression) = 0;
    // The expression as the client edited it.
    virtual QString FireEditExpr(const QString& expression) = 0;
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
