// The evaluation context of a report run: the caller's session, plus the run's own names.
//
// Field expressions, Print When conditions, group expressions and variable values of a layout
// are evaluated here. A plain name that is a field of the current work area is that field;
// otherwise names resolve first to the run's own values (the layout's report variables and the
// system variables _PAGENO and _PAGETOTAL, plain or as m.name), then as in the session
// (alias.field, the session's variables). So, as everywhere in the expression engine, a field
// hides a report variable of the same name, and m.name reaches the variable. Everything else
// (functions, settings, work-area functions, the clock) is the session's.
//
// The context lives for one run, borrows the session, and is used by one thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/session/session.h"

namespace portiva::report {

class ReportContext : public xbase::EvalContext {
  public:
    explicit ReportContext(xbase::Session& session) : session_(session) {}

    // Declares a name of the run (upper-cased) and returns its slot.
    std::size_t declare(std::string_view name, xbase::Value initial = xbase::Value::numeric(0));
    xbase::Value& value(std::size_t slot) { return values_[slot]; }
    const xbase::Value& value(std::size_t slot) const { return values_[slot]; }
    xbase::Session& session() { return session_; }

    void resolveName(const xbase::NameRef& name, xbase::Value& out) override;
    const xbase::EvalSettings& settings() const override { return session_.settings().eval; }
    const xbase::FunctionRegistry& functions() const override { return session_.functions(); }
    xbase::Value workAreaQuery(xbase::AreaQuery query, const xbase::Value* area) override {
        return session_.workAreaQuery(query, area);
    }
    bool seek(const xbase::Value& key, const xbase::Value* area, const xbase::Value* tag) override {
        return session_.seek(key, area, tag);
    }
    xbase::Value now() const override { return session_.now(); }

  private:
    bool currentAreaHasField(const xbase::NameRef& name);

    xbase::Session& session_;
    std::map<std::string, std::size_t, std::less<>> slots_;
    std::vector<xbase::Value> values_;
    std::uint64_t stamp_ = xbase::freshStamp(this);
};

}  // namespace portiva::report
