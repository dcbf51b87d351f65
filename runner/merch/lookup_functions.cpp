/*
 * Connects expression text with the C++ procedures for code descriptions, range filters, code
 * checks and price rules. Each registered lambda takes the evaluated arguments, converts them with
 * the function_args helpers, calls the procedure of the same name and wraps the result as text,
 * number or logical value. The two numbers after a name are the fewest and the most arguments
 * accepted, so a lambda may read its required arguments directly but has to test the optional
 * ones.
 */
#include "runner/core/runner_context.h"
#include "runner/merch/code_checks.h"
#include "runner/merch/code_lookups.h"
#include "runner/merch/function_args.h"
#include "runner/merch/price_rules.h"
#include "runner/merch/range_filters.h"

namespace portiva {
namespace {

using xbase::Args;
using xbase::EvalContext;
using xbase::Value;
using namespace function_args;

// The static null gives an omitted argument something that outlives the call; a reference to a
// temporary would dangle.
const Value& argOrNull(const Args& a, std::size_t i) {
    static const Value kNull;
    return a.get(i) ? a[i] : kNull;
}
// Keeps "no default given" apart from a given text: WarBezFunc(' 99') answers "UNBEKANNT ",
// WarBezFunc(' 99', 'keine') answers "keine".
Default textDefault(const Args& a, std::size_t i) {
    const auto* t = textArg(a, i);
    return t ? Default(*t) : std::nullopt;
}

using CodeFn = std::string (*)(RunnerContext&, const Value&, const Default&);

void registerCodeLookups(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    const std::pair<const char*, CodeFn> lookups[] = {
        {"WarBezFunc", WarBezFunc}, {"LieBezFunc", LieBezFunc},
        {"FarBezFunc", FarBezFunc}, {"KolBezFunc", KolBezFunc},
        {"FilBezFunc", FilBezFunc}, {"PersFunc", PersFunc},
        {"zahlfunc", zahlfunc},     {"kollfunc", kollfunc},
        {"kndfunc", kndfunc},       {"kassfunc", kassfunc},
        {"SkontoBez", SkontoBez},   {"ktobez", ktobez},
        {"ktoart", ktoart},         {"BteBezFunc", BteBezFunc},
        {"DtbBezFunc", DtbBezFunc}, {"FedasBezFunc", FedasBezFunc},
        {"vatbezfunc", vatbezfunc}, {"CurBezFunc", CurBezFunc},
    };
    for (const auto& [name, fn] : lookups) {
        // The init capture copies the function pointer into the lambda, because the local table is
        // gone by the time an expression calls it.
        r.add(name, 1, 2, [&ctx, fn = fn](const Args& a, EvalContext&) {
            return text(fn(ctx, a[0], textDefault(a, 1)));
        });
    }
    // The table name comes first here, which moves the optional default text to index 2.
    r.add("BezFunc", 2, 3, [&ctx](const Args& a, EvalContext&) {
        return text(BezFunc(ctx, a[0], a[1], textDefault(a, 2)));
    });
    r.add("WarCodeFnc", 1, 2, [&ctx](const Args& a, EvalContext&) {
        // An omitted count stays nullopt instead of becoming 0. A given one is bounded to -1..30
        // before the cast, since converting a double outside the range of int is undefined
        // behaviour.
        const auto digits = numberArg(a, 1);
        return text(
            WarCodeFnc(ctx, a[0],
                       digits ? std::optional<int>(static_cast<int>(boundedWhole(*digits, -1, 30)))
                              : std::nullopt));
    });
    r.add("grbez", 2, 2, [&ctx](const Args& a, EvalContext&) {
        return text(grbez(ctx, a[0], numberArg(a, 1).value_or(0)));
    });
    r.add("grschfunc", 1, 1,
          [&ctx](const Args& a, EvalContext&) { return text(grschfunc(ctx, a[0])); });
    // The two optional codes reach the procedure as null values, so it sees one signature for one,
    // two or three arguments.
    r.add("ArtBezFunc", 1, 3, [&ctx](const Args& a, EvalContext&) {
        return text(ArtBezFunc(ctx, a[0], argOrNull(a, 1), argOrNull(a, 2)));
    });
    r.add("ktotypbez", 1, 1, [](const Args& a, EvalContext&) {
        const auto* t = textArg(a, 0);
        return t ? text(ktotypbez(*t)) : noText();
    });
    // The second argument is the rate for a code that is not found: vatpercfnc('9', 7) gives 7,
    // and without it the fallback is 0.
    r.add("vatpercfnc", 1, 2, [&ctx](const Args& a, EvalContext&) {
        return Value::numeric(vatpercfnc(ctx, a[0], numberArg(a, 1).value_or(0.0)), 2);
    });
    r.add("Cur_Rate", 1, 2, [&ctx](const Args& a, EvalContext&) {
        return Value::numeric(Cur_Rate(ctx, a[0], numberArg(a, 1).value_or(0.0)));
    });
}

void registerRangeFilters(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    // The logical result only tells whether the range is acceptable. The condition and its display
    // text are left in the filters of the context's globals, so evaluating this function changes
    // state.
    r.add("filt_war", 0, 1, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(filt_war(ctx, flagArg(a, 0)));
    });
    r.add("filt_lief", 0, 1, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(filt_lief(ctx, flagArg(a, 0)));
    });
    r.add("filt_fil", 0, 0,
          [&ctx](const Args&, EvalContext&) { return Value::logical(filt_fil(ctx)); });
    r.add("filt_fil2", 0, 0,
          [&ctx](const Args&, EvalContext&) { return Value::logical(filt_fil2(ctx)); });
    r.add("filt_koll", 0, 0,
          [&ctx](const Args&, EvalContext&) { return Value::logical(filt_koll(ctx)); });
}

void registerCodeChecks(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("codexists", 2, 3, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(codexists(ctx, a[0], a[1], textDefault(a, 2)));
    });
    r.add("Only1Code", 1, 1, [&ctx](const Args& a, EvalContext&) {
        const auto* table = textArg(a, 0);
        return table ? text(Only1Code(ctx, *table)) : noText();
    });
    // The date is asked for on each call, not at registration, so a long-running session follows
    // the change of day.
    r.add("KollBestMatch", 0, 0,
          [&ctx](const Args&, EvalContext&) { return text(KollBestMatch(ctx, today(ctx))); });
    r.add("FindSize", 1, 2, [&ctx](const Args& a, EvalContext&) {
        const auto* size = textArg(a, 0);
        return size ? text(FindSize(ctx, *size, textDefault(a, 1))) : noText();
    });
    r.add("grfunc", 1, 1, [](const Args& a, EvalContext&) {
        const auto* size = textArg(a, 0);
        return size ? text(grfunc(*size)) : noText();
    });
}

void registerPriceRules(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("Vat_Rate", 1, 1,
          [&ctx](const Args& a, EvalContext&) { return Value::numeric(Vat_Rate(ctx, a[0]), 2); });
    r.add("ZuschlWert", 2, 2, [&ctx](const Args& a, EvalContext&) {
        return Value::numeric(ZuschlWert(ctx, a[0], a[1]), 2);
    });
    r.add("warzuschl", 1, 1,
          [&ctx](const Args& a, EvalContext&) { return Value::numeric(warzuschl(ctx, a[0]), 2); });
    r.add("warcalc", 2, 2, [&ctx](const Args& a, EvalContext&) {
        return Value::numeric(warcalc(ctx, a[0], requiredNumber(a, 1)), 2);
    });
    r.add("faellig", 3, 3, [&ctx](const Args& a, EvalContext&) {
        // An argument that yields no date raises a type mismatch instead of giving an empty
        // result; the dereference below relies on this check.
        const auto date = dateArg(a, 2);
        if (!date)
            throw xbase::Error(xbase::err::kTypeMismatch, "Datentypen passen nicht zusammen.");
        return Value::logical(faellig(ctx, a[0], requiredNumber(a, 1), *date, today(ctx)));
    });
}

}  // namespace

void registerLookupFunctions(xbase::FunctionRegistry& registry, RunnerContext& context) {
    registerCodeLookups(registry, context);
    registerRangeFilters(registry, context);
    registerCodeChecks(registry, context);
    registerPriceRules(registry, context);
}

}  // namespace portiva
