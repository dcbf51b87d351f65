// The host's event sink `IPlenvoItfEvents`: the five events through which the designer asks its
// automation host for records and expression values.
//
// The automation object owns the sink of the connected host (over D-Bus: the host's connection
// and object path; in tests: a scripted sink). Events are plain synchronous calls: the host's
// handler runs while the designer waits. A call that cannot be made or answered throws
// `PlenvoEventError` with the reason. Single-threaded (the designer's main thread).
#pragma once

#include <QString>
#include <stdexcept>

namespace plenvo {

class PlenvoEventError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class PlenvoItfEvents {
  public:
    virtual ~PlenvoItfEvents() = default;

    // Non-zero: a record is available.
    virtual int OnGetFirst() = 0;
    virtual int OnGetNext() = 0;
    // Non-zero: no more records.
    virtual int OnGetEof() = 0;
    // The value of an expression for the current record.
    virtual QString OnGetExpr(const QString& sexpr) = 0;
    // The expression as the host edited it.
    virtual QString OnEditExpr(const QString& sexpr) = 0;
};

}  // namespace plenvo
