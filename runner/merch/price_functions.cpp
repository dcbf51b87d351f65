/*
 * Makes the price calculations callable by name from evaluated expressions. Each entry unpacks its
 * arguments, fills in defaults from the context, calls the plain function and wraps the result as
 * a value with its decimals. The entries hold the context by reference, so it must outlive the
 * registry's use of them.
 */
#include "runner/core/runner_context.h"
#include "runner/merch/function_args.h"
#include "runner/merch/prices.h"

namespace portiva {
namespace {

using xbase::Args;
using xbase::EvalContext;
using xbase::Value;
using namespace function_args;

Value money(double amount) {
    return Value::numeric(amount, 2);
}

using VatFn = double (*)(double, double);

void registerVat(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    const std::pair<const char*, VatFn> vat[] = {
        {"MwstBetr", MwstBetr}, {"NettoBetr", NettoBetr}, {"BruttoBetr", BruttoBetr}};
    for (const auto& [name, fn] : vat) {
        // The pointer is copied into the entry, as the local array is gone by the time it is
        // called.
        r.add(name, 1, 2, [&ctx, fn = fn](const Args& a, EvalContext&) {
            // The default rate is read at each call, so a later change of defaultvat takes effect
            // without registering again.
            const double rate = numberArg(a, 1).value_or(ctx.globals().defaultvat);
            return money(fn(requiredNumber(a, 0), rate));
        });
    }
}

void registerRounding(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("RoundCalc", 1, 2, [&ctx](const Args& a, EvalContext&) {
        // A type outside 1 to 7 is treated as not given, which lets RoundCalc use the rounding
        // table if it is open. Fractions are cut, so 2.9 counts as 2.
        const auto type = numberArg(a, 1);
        const std::optional<int> t = type && *type >= 1 && *type <= 7
                                         ? std::optional<int>(static_cast<int>(*type))
                                         : std::nullopt;
        return money(RoundCalc(ctx.session(), requiredNumber(a, 0), t));
    });
    using MarginFn = double (*)(double, double, int);
    const std::pair<const char*, MarginFn> margins[] = {{"CalcPerc", CalcPerc},
                                                        {"HSpanne", HSpanne}};
    for (const auto& [name, fn] : margins) {
        r.add(name, 2, 3, [fn = fn](const Args& a, EvalContext&) {
            // One number serves both the rounding and the decimals of the value; it defaults to 2
            // and is held between 0 and 18.
            const int decimals = static_cast<int>(boundedWhole(numberArg(a, 2).value_or(2), 0, 18));
            return Value::numeric(fn(requiredNumber(a, 0), requiredNumber(a, 1), decimals),
                                  decimals);
        });
    }
}

void registerCurrency(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    for (const char* name : {"dm2eu", "Local2Std"}) {
        r.add(name, 1, 1, [&ctx](const Args& a, EvalContext&) {
            return money(dm2eu(requiredNumber(a, 0), ctx.globals().eurofakt));
        });
    }
    for (const char* name : {"eu2dm", "LocalPrice"}) {
        r.add(name, 1, 1, [&ctx](const Args& a, EvalContext&) {
            return money(eu2dm(requiredNumber(a, 0), ctx.globals().eurofakt));
        });
    }
    // These two names only round to cents; no conversion factor is involved.
    for (const char* name : {"EuroPrice", "Euro2Std"}) {
        r.add(name, 1, 1,
              [](const Args& a, EvalContext&) { return money(amount2(requiredNumber(a, 0))); });
    }
    r.add("Get_CurSymbol", 1, 1, [](const Args& a, EvalContext&) {
        // Without a text argument the answer is an empty value, not the general currency sign that
        // an unknown code gets.
        const auto* code = textArg(a, 0);
        return code ? text(Get_CurSymbol(*code)) : noText();
    });
    r.add("Set_CurSymbol", 0, 0, [&ctx](const Args&, EvalContext&) {
        Set_CurSymbol(ctx);
        return Value::logical(true);
    });
}

}  // namespace

void registerPriceFunctions(xbase::FunctionRegistry& registry, RunnerContext& context) {
    registerVat(registry, context);
    registerRounding(registry, context);
    registerCurrency(registry, context);
}

}  // namespace portiva
