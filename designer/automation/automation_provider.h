// The automation provider: the automation host's events as a record source.
//
// When an automation client drives the designer, the record source asks the automation object
// through these five operations; the automation server implements them by raising the client's
// events, tests with scripted answers. The record source borrows the provider and never owns it.
// Single-threaded: called on the main thread while a client's call waits.
#pragma once

#include "designer/source/record_source.h"

namespace plenvo {

class AutomationProvider : public RecordSource {
  public:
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

    bool GetFirst() final { return FireGetFirst(); }
    bool GetNext() final { return FireGetNext(); }
    bool GetEof() final { return FireGetEof(); }
    QString GetExpr(const QString& expression) final { return FireGetExpr(expression); }
    QString EditExpr(const QString& expression) final { return FireEditExpr(expression); }
};

}  // namespace plenvo
