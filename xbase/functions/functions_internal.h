// Shared pieces of the built-in functions: argument readers that check types (Error 11 names
// the function), and the registration entry points of each group. Only functions_*.cpp
// include this.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/expr/eval_context.h"
#include "xbase/functions/functions.h"
#include "xbase/expr/value.h"

namespace xbase::builtin {

[[noreturn]] void invalidArgument(std::string_view function);

const std::string& textArg(const Args& args, std::size_t i, std::string_view function);
double numberArg(const Args& args, std::size_t i, std::string_view function);
// A whole number (truncated toward zero), clamped to the int range; not a number: Error 11.
std::int64_t intArg(const Args& args, std::size_t i, std::string_view function);
// An optional whole number; `fallback` when not passed.
std::int64_t intArgOr(const Args& args, std::size_t i, std::int64_t fallback,
                      std::string_view function);
bool logicalArg(const Args& args, std::size_t i, std::string_view function);
// A date or date-time argument as a Julian day number (0 = empty).
std::int32_t dayArg(const Args& args, std::size_t i, std::string_view function);

// Registers a function whose null arguments give a null result (most built-ins).
void addStrict(FunctionRegistry& r, std::string_view name, int minArgs, int maxArgs,
               SlotFunction fn);

void registerTextFunctions(FunctionRegistry& r);
void registerNumberFunctions(FunctionRegistry& r);
void registerDateFunctions(FunctionRegistry& r);
void registerLogicFunctions(FunctionRegistry& r);
void registerAreaFunctions(FunctionRegistry& r);
void registerTransform(FunctionRegistry& r);

}  // namespace xbase::builtin
