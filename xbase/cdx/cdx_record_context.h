// The evaluation context of index keys and FOR clauses: the fields of one record of one table.
//
// Key expressions name fields of their own table (plain, or qualified by any alias) and call
// built-in functions; DELETED() and RECNO() answer for the record being keyed. The record is
// borrowed for the length of one evaluation. A context belongs to one index and is used by
// one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "xbase/expr/eval_context.h"
#include "xbase/table/table.h"

namespace xbase {

class CdxRecordContext : public EvalContext {
  public:
    CdxRecordContext(Table& table, const FunctionRegistry& functions)
        : table_(table), functions_(functions) {}

    void setRecord(const std::string& record, std::uint32_t recno) {
        record_ = &record;
        recno_ = recno;
    }

    void resolveName(const NameRef& name, Value& out) override;
    const EvalSettings& settings() const override { return settings_; }
    const FunctionRegistry& functions() const override { return functions_; }
    Value workAreaQuery(AreaQuery query, const Value* area) override;

  private:
    Table& table_;
    const FunctionRegistry& functions_;
    EvalSettings settings_;
    const std::string* record_ = nullptr;
    std::uint32_t recno_ = 0;
};

}  // namespace xbase
