// The filter clause a report or label run is handed: which records of the current work area it
// prints.
//
// The clause is the text callers pass on after the layout name, made of any of
//   ALL | REST | NEXT n | RECORD n     the scope (default ALL: from the top)
//   FOR condition                      records for which the condition is .T.
//   WHILE condition                    stops at the first record for which it is not .T.
// and the output words NOCONSOLE, NOEJECT and NOWAIT, which change nothing here. Keywords are
// recognised in any case, abbreviated to four letters, and only outside quotes, brackets and
// parentheses; the conditions are everything up to the next keyword. An empty clause is ALL.
// Any other word is error 10 ("Unbekannte Klausel").
//
// `RecordWalk` then steps through the work area: `first()` positions on the first record of
// the scope that passes FOR (ALL from the top, the others from the current record), `next()`
// on the following one; both return false at the end of the scope or when WHILE fails. The
// walk moves the area's record pointer and evaluates the conditions in the given context; it
// does not own the area or the context.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "xbase/expr/expr_compiled.h"
#include "xbase/session/work_area.h"

namespace portiva::report {

struct FilterClause {
    enum class Scope { All, Rest, Next, Record };
    Scope scope = Scope::All;
    std::uint32_t count = 0;  // Next: how many; Record: which
    std::optional<xbase::Expression> forCondition;
    std::optional<xbase::Expression> whileCondition;

    static FilterClause parse(const std::string& text);
};

class RecordWalk {
  public:
    RecordWalk(const FilterClause& clause, xbase::WorkArea& area, xbase::EvalContext& ctx)
        : clause_(clause), area_(area), ctx_(ctx) {}
    bool first();
    bool next();

  private:
    bool settle();  // from the current record to the first that passes, within the scope

    const FilterClause& clause_;
    xbase::WorkArea& area_;
    xbase::EvalContext& ctx_;
    std::uint32_t visited_ = 0;
};

}  // namespace portiva::report
