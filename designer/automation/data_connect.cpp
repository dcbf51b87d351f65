#include "data_connect.h"

#include "automation_provider.h"

namespace plenvo {

AutomationProvider* TDataConnect::provider() const {
    return SourceMode == smAutomation ? ActiveItf : nullptr;
}

bool TDataConnect::Connect() {
    // The database source has no connection to open.
    return SourceMode != smDatabase;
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
    return p ? p->FireGetEof() : false;
}

QString TDataConnect::GetExpr(const QString& expression) {
    AutomationProvider* p = provider();
    return p ? p->FireGetExpr(expression) : expression;
}

QString TDataConnect::EditExpr(const QString& expression) {
    AutomationProvider* p = provider();
    return p ? p->FireEditExpr(expression) : expression;
}

}  // namespace plenvo
