/*
 * Makes the office table functions callable from expressions. Each is added under its name with
 * its smallest and largest number of arguments and a lambda that converts the arguments, calls the
 * C++ function and wraps the result as text or logical value. The lambdas hold the context by
 * reference, so it must outlive their use in the registry.
 */
#include <vector>

#include "runner/core/runner_context.h"
#include "runner/merch/branch_groups.h"
#include "runner/merch/edi_articles.h"
#include "runner/merch/function_args.h"
#include "runner/merch/office_tables.h"

namespace portiva {
namespace {

using xbase::Args;
using xbase::EvalContext;
using xbase::Value;
using namespace function_args;

void registerGroupsAndEdi(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("GrpBranches", 1, 4, [&ctx](const Args& a, EvalContext&) {
        // Without a number for the group the answer is `noText()` and no lookup takes place.
        const auto group = numberArg(a, 0);
        if (!group) return noText();
        std::vector<std::string> leaveOut;
        // The second to fourth arguments name what to leave out; those that aren't text are
        // skipped, so gaps between them do no harm.
        for (std::size_t i = 1; i < a.size(); ++i)
            if (const auto* t = textArg(a, i)) leaveOut.push_back(*t);
        return text(GrpBranches(ctx, *group, leaveOut));
    });
    r.add("GrpCashpoints", 1, 2, [&ctx](const Args& a, EvalContext&) {
        const auto group = numberArg(a, 0);
        // A second argument that is missing or not a number counts as 0.
        return group ? text(GrpCashpoints(ctx, *group, numberArg(a, 1).value_or(0))) : noText();
    });
    r.add("EDI_XLate_Art", 4, 4, [&ctx](const Args& a, EvalContext&) {
        return text(EDI_XLate_Art(ctx, textOr(a, 0), textOr(a, 1), textOr(a, 2), textOr(a, 3)));
    });
    r.add("EDI_XLate_Bez", 7, 7, [&ctx](const Args& a, EvalContext&) {
        return text(EDI_XLate_Bez(ctx, textOr(a, 0), textOr(a, 1), textOr(a, 2), textOr(a, 3),
                                  textOr(a, 4), textOr(a, 5), textOr(a, 6)));
    });
    r.add("EDI_UniqueSuppl", 0, 0,
          [&ctx](const Args&, EvalContext&) { return text(EDI_UniqueSuppl(ctx)); });
}

void registerTables(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("getpref", 1, 1, [&ctx](const Args& a, EvalContext&) {
        const auto* item = textArg(a, 0);
        // Without a text item the answer is false and the short circuit keeps the preferences
        // table from being opened or selected.
        return Value::logical(item && getpref(ctx, *item));
    });
    r.add("SaveChgDat", 0, 1, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(SaveChgDat(ctx, flagArg(a, 0)));
    });
    r.add("ChkFldErr", 2, 3, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(ChkFldErr(ctx, textOr(a, 0), textOr(a, 1), textOr(a, 2)));
    });
    r.add("ChkIdxErr", 2, 2, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(ChkIdxErr(ctx, textOr(a, 0), textOr(a, 1)));
    });
    r.add("Check_ValidInv", 4, 4, [&ctx](const Args& a, EvalContext&) {
        const auto date = dateArg(a, 0);
        // Without a date nothing can be compared, so the answer is false before the stocktaking is
        // looked up.
        return Value::logical(date &&
                              Check_ValidInv(ctx, *date, textOr(a, 1), textOr(a, 2), textOr(a, 3)));
    });
    r.add("Check_PartInv", 0, 0,
          [&ctx](const Args&, EvalContext&) { return Value::logical(Check_PartInv(ctx)); });
}

}  // namespace

// The one entry point for both groups; the context passed here is the one that every later call
// works on.
void registerOfficeTableFunctions(xbase::FunctionRegistry& registry, RunnerContext& context) {
    registerGroupsAndEdi(registry, context);
    registerTables(registry, context);
}

}  // namespace portiva
