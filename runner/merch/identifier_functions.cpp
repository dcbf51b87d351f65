/*
 * Makes the identifier operations callable from expressions. Each callback reads its arguments
 * through the helpers here, runs the operation on the captured context and wraps the outcome as a
 * value. The callbacks keep a reference to ctx, so it must outlive their use.
 */
#include <algorithm>
#include "runner/core/runner_context.h"
#include "runner/merch/function_args.h"

#include "runner/merch/identifiers.h"

namespace portiva {
namespace {

using xbase::Args;
using xbase::EvalContext;
using xbase::Value;
using namespace function_args;

// The failure result of an allocation: never an identifier.
constexpr double kNoNumber = -1;

// An empty optional, the mark of a failed claim, becomes -1; the plain results of lastid and
// nextid convert to a filled one.
Value number(std::optional<Number> n) {
    return Value::numeric(n ? static_cast<double>(*n) : kNoNumber, 0);
}

// No number counts as 0, and the bounds leave room for later additions in 64 bits.
Number wholeArg(const Args& a, std::size_t i) {
    const double n = numberArg(a, i).value_or(0);
    return boundedWhole(n, -1e15, 1e15);
}

std::string groupArg(const Args& a, std::size_t i) {
    const auto* t = textArg(a, i);
    if (!t) throw xbase::Error(xbase::err::kTypeMismatch, "Datentypen passen nicht zusammen.");
    return *t;
}

}  // namespace

void registerIdentifierFunctions(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("lastid", 0, 0, [&ctx](const Args&, EvalContext&) { return number(lastid(ctx)); });
    r.add("nextid", 0, 1,
          [&ctx](const Args& a, EvalContext&) { return number(nextid(ctx, wholeArg(a, 0))); });
    r.add("newid", 0, 1,
          [&ctx](const Args& a, EvalContext&) { return number(newid(ctx, wholeArg(a, 0))); });
    r.add("claimident", 1, 1, [&ctx](const Args& a, EvalContext&) {
        // A negative count reserves nothing, like 0.
        return number(claimident(ctx, std::max<Number>(0, wholeArg(a, 0))));
    });
    r.add("adjident", 1, 1, [&ctx](const Args& a, EvalContext&) {
        adjident(ctx, wholeArg(a, 0));
        // True even when the mark was left alone.
        return Value::logical(true);
    });
    r.add("ClaimHiNum", 2, 3, [&ctx](const Args& a, EvalContext&) {
        return number(ClaimHiNum(ctx, groupArg(a, 0), wholeArg(a, 1), flagArg(a, 2)));
    });
    r.add("GetHighNum", 1, 1,
          [&ctx](const Args& a, EvalContext&) { return number(GetHighNum(ctx, groupArg(a, 0))); });
}

}  // namespace portiva
