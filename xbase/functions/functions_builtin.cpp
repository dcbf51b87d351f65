// Registration of the built-in functions and the argument readers they share.
#include <cmath>
#include <limits>

#include "xbase/base/error.h"
#include "xbase/functions/functions.h"
#include "xbase/functions/functions_internal.h"

namespace xbase {

namespace builtin {

// Never returns, so the readers below can use the argument right after their check without an else
// branch.
void invalidArgument(std::string_view function) {
    throw Error(err::kInvalidArgument,
                "Ungültiges Argument (Wert, Typ oder Anzahl) für " + messageText(function) + "().");
}

// Hands out a reference, not a copy; arguments are borrowed for one call, so callers must not keep
// it longer.
const std::string& textArg(const Args& args, std::size_t i, std::string_view function) {
    if (i >= args.size() || !args[i].isCharacter()) invalidArgument(function);
    return args[i].text();
}

double numberArg(const Args& args, std::size_t i, std::string_view function) {
    if (i >= args.size() || !args[i].isNumber()) invalidArgument(function);
    return args[i].asDouble();
}

std::int64_t intArg(const Args& args, std::size_t i, std::string_view function) {
    const double d = std::trunc(numberArg(args, i, function));
    // Has to precede the range tests: both comparisons are false for NaN, and the final cast would
    // then be undefined.
    if (std::isnan(d)) invalidArgument(function);  // a damaged B field, say
    // 3e9 becomes 2147483647 here, which lets callers narrow the result to int without losing
    // anything.
    if (d > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (d < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<std::int64_t>(d);
}

// The fallback covers a missing argument only; one that is passed with the wrong type still raises
// the error.
std::int64_t intArgOr(const Args& args, std::size_t i, std::int64_t fallback,
                      std::string_view function) {
    return i < args.size() ? intArg(args, i, function) : fallback;
}

bool logicalArg(const Args& args, std::size_t i, std::string_view function) {
    if (i >= args.size() || !args[i].isLogical()) invalidArgument(function);
    return args[i].logical();
}

// A date-time counts milliseconds from day 0, so dividing by the length of a day drops the time
// and leaves the day number.
std::int32_t dayArg(const Args& args, std::size_t i, std::string_view function) {
    if (i >= args.size()) invalidArgument(function);
    const Value& v = args[i];
    if (v.type() == ValueType::Date) return v.julianDay();
    if (v.type() == ValueType::DateTime)
        return static_cast<std::int32_t>(v.dateTimeMs() / kMsPerDay);
    invalidArgument(function);
}

void addStrict(FunctionRegistry& r, std::string_view name, int minArgs, int maxArgs,
               SlotFunction fn) {
    // The final true sets nullIn, so the bodies registered here need no null checks of their own.
    r.addSlot(name, minArgs, maxArgs, std::move(fn), true);
}

}  // namespace builtin

// All groups share one namespace of names; a name registered twice would keep the later function.
void registerBuiltins(FunctionRegistry& registry) {
    builtin::registerTextFunctions(registry);
    builtin::registerNumberFunctions(registry);
    builtin::registerDateFunctions(registry);
    builtin::registerLogicFunctions(registry);
    builtin::registerAreaFunctions(registry);
    builtin::registerTransform(registry);
}

}  // namespace xbase
