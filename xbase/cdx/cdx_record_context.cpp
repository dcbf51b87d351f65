/*
 * Answers the names and record functions of a key or FOR expression from the record last given to
 * setRecord, and keeps each name's field number in its binding so that later records skip the
 * lookup.
 */
#include "xbase/cdx/cdx_record_context.h"

#include "xbase/base/error.h"

namespace xbase {

void CdxRecordContext::resolveName(const NameRef& name, Value& out) {
    const auto& fields = table_.structure().fields;
    NameBinding& b = name.binding;
    // Looked up anew when another context bound the name last or the slot is out of range.
    if (b.owner != this || b.slot < 0 || std::size_t(b.slot) >= fields.size()) {
        const int i =
            name.kind == NameRef::Kind::Variable ? -1 : table_.structure().indexOf(name.name);
        if (i < 0)
            throw Error(err::kVariableNotFound,
                        "Variable nicht gefunden: " + messageText(name.display()));
        b.owner = this;
        b.slot = i;
    }
    table_.getValue(*record_, fields[std::size_t(b.slot)], out);
}

Value CdxRecordContext::workAreaQuery(AreaQuery query, const Value* area) {
    switch (query) {
        case AreaQuery::Deleted:
            return Value::logical(record_ && !record_->empty() && (*record_)[0] == '*');
        case AreaQuery::RecNo:
            return Value::numeric(double(recno_), 0);
        case AreaQuery::RecCount:
            return Value::numeric(double(table_.recordCount()), 0);
        default:
            return EvalContext::workAreaQuery(query, area);
    }
}

}  // namespace xbase
