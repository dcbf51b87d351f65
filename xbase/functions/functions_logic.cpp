// Built-in functions on values of any type (EMPTY ISNULL NVL EVL IIF BETWEEN INLIST VARTYPE TYPE)
// and the work-area functions, which ask the context (DELETED RECNO RECCOUNT EOF BOF FOUND
// SEEK).
#include <string>

#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/expr/expr_operators.h"
#include "xbase/functions/functions_internal.h"

namespace xbase::builtin {

namespace {

bool isEmptyValue(const Value& v) {
    switch (v.type()) {
        case ValueType::Null:
            return false;
        case ValueType::Character:
            for (char c : v.text()) {
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
            }
            return true;
        case ValueType::Numeric:
            return v.numericRaw() == 0.0;
        case ValueType::Logical:
            return !v.logical();
        default:
            return v.integer() == 0;
    }
}

void registerNullAware(FunctionRegistry& r) {
    r.addSlot("EMPTY", 1, 1,
              [](const Args& a, EvalContext&, Value& o) { o.setLogical(isEmptyValue(a[0])); });
    r.addSlot("ISNULL", 1, 1,
              [](const Args& a, EvalContext&, Value& o) { o.setLogical(a[0].isNull()); });
    r.addSlot("NVL", 2, 2,
              [](const Args& a, EvalContext&, Value& o) { o = a[0].isNull() ? a[1] : a[0]; });
    r.addSlot("EVL", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        o = (a[0].isNull() || isEmptyValue(a[0])) ? a[1] : a[0];
    });
    // Reached only when IIF is not written with three arguments (the parser handles that
    // form lazily); the argument check then reports the count.
    r.addSlot("IIF", 3, 3, [](const Args& a, EvalContext&, Value& o) {
        if (!a[0].isNull() && !a[0].isLogical()) throwTypeMismatch("IIF");
        o = (a[0].isLogical() && a[0].logical()) ? a[1] : a[2];
    });
    // Likewise ICASE with fewer than two arguments.
    r.addSlot("ICASE", 2, -1, [](const Args&, EvalContext&, Value& o) { o.setNull(); });
    // TYPE(text): the type letter of the expression in the text, "U" when it does not parse
    // or cannot be evaluated (an unknown variable, say). Only the letter leaves the call.
    r.addSlot("TYPE", 1, 1, [](const Args& a, EvalContext& ctx, Value& o) {
        char letter = 'U';
        try {
            letter = typeLetter(Expression::parse(textArg(a, 0, "TYPE")).evaluate(ctx).type());
        } catch (const Error&) {
            letter = 'U';
        }
        o.resetCharacter().push_back(letter);
    });
    r.addSlot("VARTYPE", 1, 2, [](const Args& a, EvalContext&, Value& o) {
        o.resetCharacter().push_back(typeLetter(a[0].type()));
    });
}

void registerRanges(FunctionRegistry& r) {
    addStrict(r, "BETWEEN", 3, 3, [](const Args& a, EvalContext& c, Value& o) {
        const bool exact = c.settings().exact;
        o.setLogical(compareValues(a[0], a[1], exact) >= 0 &&
                     compareValues(a[0], a[2], exact) <= 0);
    });
    r.addSlot("INLIST", 2, -1, [](const Args& a, EvalContext& c, Value& o) {
        if (a[0].isNull()) return o.setNull();
        bool sawNull = false;
        for (std::size_t i = 1; i < a.size(); ++i) {
            if (a[i].isNull()) {
                sawNull = true;
            } else if (compareValues(a[0], a[i], c.settings().exact) == 0) {
                return o.setLogical(true);
            }
        }
        sawNull ? o.setNull() : o.setLogical(false);
    });
}

// The optional area argument: a text alias or an area number.
const Value* areaArg(const Args& a, std::size_t i, std::string_view fn) {
    const Value* v = a.get(i);
    if (v != nullptr && !v->isCharacter() && !v->isNumber()) invalidArgument(fn);
    return v;
}

}  // namespace

void registerLogicFunctions(FunctionRegistry& r) {
    registerNullAware(r);
    registerRanges(r);
}

void registerAreaFunctions(FunctionRegistry& r) {
    static constexpr struct {
        const char* name;
        AreaQuery query;
    } kQueries[] = {
        {"DELETED", AreaQuery::Deleted},   {"RECNO", AreaQuery::RecNo},
        {"RECCOUNT", AreaQuery::RecCount}, {"EOF", AreaQuery::Eof},
        {"BOF", AreaQuery::Bof},           {"FOUND", AreaQuery::Found},
    };
    for (const auto& q : kQueries) {
        const char* name = q.name;
        const AreaQuery query = q.query;
        r.addSlot(name, 0, 1, [name, query](const Args& a, EvalContext& c, Value& o) {
            o = c.workAreaQuery(query, areaArg(a, 0, name));
        });
    }
    r.addSlot("SEEK", 1, 3, [](const Args& a, EvalContext& c, Value& o) {
        const Value* tag = a.get(2);
        if (tag != nullptr && !tag->isCharacter() && !tag->isNumber()) invalidArgument("SEEK");
        o.setLogical(c.seek(a[0], areaArg(a, 1, "SEEK"), tag));
    });
}

}  // namespace xbase::builtin
