// Arguments of the merchandise procedures in the expression registry, read leniently: each
// gives nothing (or false) for a missing argument or one of another type, so that the
// registrations can answer with the procedure's failure result. `requiredNumber` is the strict
// form for amounts, whose wrong type is an error (9) as in any arithmetic.
#pragma once

#include <optional>
#include <string>

#include "runner/util/calendar.h"
#include "xbase/base/error.h"
#include "xbase/functions/functions.h"

namespace portiva {

class RunnerContext;

namespace function_args {

using xbase::Args;
using xbase::Value;

inline std::optional<double> numberArg(const Args& a, std::size_t i) {
    const Value* v = a.get(i);
    if (!v || !v->isNumber()) return std::nullopt;
    return v->asDouble();
}
inline const std::string* textArg(const Args& a, std::size_t i) {
    const Value* v = a.get(i);
    return v && v->isCharacter() ? &v->text() : nullptr;
}
inline std::optional<JulianDay> dateArg(const Args& a, std::size_t i) {
    const Value* v = a.get(i);
    if (!v) return std::nullopt;
    if (v->type() == xbase::ValueType::Date) return v->julianDay();
    if (v->type() == xbase::ValueType::DateTime) return dateOf(v->dateTimeMs());
    return std::nullopt;
}
inline Value text(std::string s) {
    return Value::character(std::move(s));
}
inline Value noText() {
    return Value::character(std::string_view());
}

inline bool flagArg(const Args& a, std::size_t i) {
    const Value* v = a.get(i);
    return v && v->isLogical() && v->logical();
}

// A number held within lo … hi and made whole; NaN counts as lo (no cast of it is defined).
inline long long boundedWhole(double v, double lo, double hi) {
    if (!(v >= lo)) return static_cast<long long>(lo);
    return static_cast<long long>(v > hi ? hi : v);
}

// A text argument, or the fallback for a missing one or one of another type.
inline std::string textOr(const Args& a, std::size_t i, const char* fallback = "") {
    const auto* t = textArg(a, i);
    return t ? *t : std::string(fallback);
}

// Today by the evaluation context's clock (which tests can set).
JulianDay today(RunnerContext& ctx);

inline double requiredNumber(const Args& a, std::size_t i) {
    const auto n = numberArg(a, i);
    if (!n) throw xbase::Error(xbase::err::kTypeMismatch, "Datentypen passen nicht zusammen.");
    return *n;
}

}  // namespace function_args

// Registrations of the single areas (merch_functions.cpp calls them all).
void registerPriceFunctions(xbase::FunctionRegistry& registry, RunnerContext& context);
void registerLookupFunctions(xbase::FunctionRegistry& registry, RunnerContext& context);
void registerIdentifierFunctions(xbase::FunctionRegistry& registry, RunnerContext& context);
void registerOfficeTableFunctions(xbase::FunctionRegistry& registry, RunnerContext& context);
void registerTransferFunctions(xbase::FunctionRegistry& registry, RunnerContext& context);
void registerNewWareFunctions(xbase::FunctionRegistry& registry, RunnerContext& context);
void registerReportOutputFunctions(xbase::FunctionRegistry& registry, RunnerContext& context);

}  // namespace portiva
