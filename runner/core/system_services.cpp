#include "runner/core/system_services.h"

#include <unistd.h>

#include "runner/core/runner_context.h"
#include "runner/util/directory_check.h"
#include "xbase/base/error.h"

namespace portiva {
namespace {

using xbase::Args;
using xbase::EvalContext;
using xbase::Value;

[[noreturn]] void mismatch() {
    throw xbase::Error(xbase::err::kTypeMismatch, "Datentypen passen nicht zusammen.");
}
const std::string& text(const Args& a, std::size_t i) {
    if (!a[i].isCharacter()) mismatch();
    return a[i].text();
}
// A flag argument; a missing one or one of another type gives the default.
bool flag(const Args& a, std::size_t i, bool fallback = false) {
    const Value* v = a.get(i);
    return v && v->isLogical() ? v->logical() : fallback;
}
Value whole(double n) {
    return Value::numeric(n, 0);
}

void registerDriveFunctions(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("CheckDrive", 1, 1, [&ctx](const Args& a, EvalContext&) {
        return whole(ctx.drives().CheckDrive(text(a, 0)));
    });
    r.add("DriveExists", 1, 1, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(ctx.drives().DriveExists(text(a, 0)));
    });
    r.add("Drive_Type", 1, 1, [&ctx](const Args& a, EvalContext&) {
        const auto type = ctx.drives().Drive_Type(text(a, 0));
        return type ? whole(*type) : Value::logical(false);
    });
    r.add("MediumReady", 1, 1, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(ctx.drives().MediumReady(text(a, 0)));
    });
    r.add("ChkFile", 1, 1, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(ctx.drives().ChkFile(text(a, 0)));
    });
    r.add("ChkDir4Err", 1, 3, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(ChkDir4Err(ctx, text(a, 0), flag(a, 1), flag(a, 2)));
    });
}

}  // namespace

bool ChkDir4Err(RunnerContext& ctx, const std::string& directory, bool create, bool noMessage) {
    const std::string& settings = ctx.globals().gcsetupfile;
    const bool known = !settings.empty() && ::access(settings.c_str(), R_OK) == 0;
    return ChkDir4Err(ctx.system(), ctx.drives(), known, ctx.ui(), directory, create, noMessage);
}

void registerSystemFunctions(xbase::FunctionRegistry& registry, RunnerContext& context) {
    registerDriveFunctions(registry, context);
}

}  // namespace portiva
