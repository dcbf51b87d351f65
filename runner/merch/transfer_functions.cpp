/*
 * Makes the stock transfer routines callable from expressions under five names. Each function
 * turns its positional arguments into typed values, fills in defaults for missing ones and returns
 * a logical value. The functions hold ctx by reference, so the context must outlive their use by
 * the registry.
 */
#include "runner/core/runner_context.h"
#include "runner/merch/function_args.h"
#include "runner/merch/stock_transfers.h"

namespace portiva {
namespace {

using xbase::Args;
using xbase::EvalContext;
using xbase::Value;
using namespace function_args;

// The transfer of FilUmbuch's 13 arguments, each missing or of another kind as its default.
Transfer transferOf(const Args& a, std::size_t first) {
    Transfer t;
    t.identnr = textOr(a, first);
    t.from = textOr(a, first + 1);
    t.to = textOr(a, first + 2);
    // A call with just identifier, source and target therefore moves one piece.
    t.quantity = numberArg(a, first + 3).value_or(1);
    t.date = dateArg(a, first + 4).value_or(kEmptyDate);
    t.cashpoint = numberArg(a, first + 5).value_or(0);
    t.newIdent = textOr(a, first + 6);
    t.number = numberArg(a, first + 7).value_or(0);
    t.sender = textOr(a, first + 8);
    t.receivingCashpoint = numberArg(a, first + 9).value_or(0);
    t.receiver = textOr(a, first + 10);
    t.origin = textOr(a, first + 11);
    // The bounds keep the value within int, so the cast cannot overflow.
    t.options = static_cast<int>(boundedWhole(numberArg(a, first + 12).value_or(0), 0, 1 << 30));
    return t;
}

}  // namespace

void registerTransferFunctions(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("FilUmbuch", 3, 13, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(FilUmbuch(ctx, transferOf(a, 0), today(ctx)).booked);
    });
    r.add("CopyStockEntry", 0, 3, [&ctx](const Args& a, EvalContext&) {
        // Kept in a named variable because the pointer passed below must stay valid during the
        // call. A missing quantity goes in as null, which is distinct from zero.
        const auto quantity = numberArg(a, 1);
        return Value::logical(
            CopyStockEntry(ctx, textOr(a, 0), quantity ? &*quantity : nullptr, textOr(a, 2)));
    });
    r.add("Umb_Entry", 5, 13, [&ctx](const Args& a, EvalContext&) {
        // identifier, type, target, date, quantity, mapping, source, cash point, number,
        // sender, receiving cash point, receiver, origin
        Transfer t;
        t.to = textOr(a, 2);
        t.newIdent = textOr(a, 5);
        t.from = textOr(a, 6);
        t.cashpoint = numberArg(a, 7).value_or(0);
        t.number = numberArg(a, 8).value_or(0);
        t.sender = textOr(a, 9);
        t.receivingCashpoint = numberArg(a, 10).value_or(0);
        t.receiver = textOr(a, 11);
        t.origin = textOr(a, 12);
        // Identifier, date and quantity go in beside t, whose own fields for them are left unset
        // here.
        Umb_Entry(ctx, textOr(a, 0), textOr(a, 1), t, dateArg(a, 3).value_or(today(ctx)),
                  requiredNumber(a, 4));
        return Value::logical(true);
    });
    r.add("mw_entry", 4, 5, [&ctx](const Args& a, EvalContext&) {
        // A missing date becomes today, while the quantity has no default.
        mw_entry(ctx, textOr(a, 0), dateArg(a, 1).value_or(today(ctx)), requiredNumber(a, 2),
                 textOr(a, 3), textOr(a, 4, "   "));
        return Value::logical(true);
    });
    r.add("OpenTmpDBC", 0, 0,
          [&ctx](const Args&, EvalContext&) { return Value::logical(OpenTmpDBC(ctx)); });
}

}  // namespace portiva
