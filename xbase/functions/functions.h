// Public header of the table engine.
//
// The function registry: value functions callable from expressions by name.
//
// A registry maps case-insensitive names to callables that take the evaluated arguments and
// the context and produce a value. Registries chain: a lookup that misses asks the parent, so
// the runner keeps its procedure library in a registry of its own whose parent holds the
// built-ins. Every registry is a plain object owned by whoever made it; nothing is global.
//
// Registration is not thread-safe and should finish before evaluation starts; lookups are
// const. Entries stay at a fixed address for the life of the registry, and `revision()`
// changes whenever any registration in the chain changes, so callers may cache a looked-up
// entry together with the revision they saw.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/expr/value.h"

namespace xbase {

class EvalContext;

// The evaluated arguments of one call, borrowed for the duration of the call.
class Args {
  public:
    Args(const Value* const* values, std::size_t count) : values_(values), count_(count) {}
    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    const Value& operator[](std::size_t i) const noexcept { return *values_[i]; }
    // The argument at `i`, or nullptr when fewer were passed.
    const Value* get(std::size_t i) const noexcept { return i < count_ ? values_[i] : nullptr; }

  private:
    const Value* const* values_;
    std::size_t count_;
};

// A function writing its result into `result` (which may hold an earlier result: assign it).
using SlotFunction = std::function<void(const Args& args, EvalContext& ctx, Value& result)>;
// A function returning its result.
using ValueFunction = std::function<Value(const Args& args, EvalContext& ctx)>;

struct FunctionEntry {
    std::string name;  // upper case
    int minArgs = 0;
    int maxArgs = -1;  // -1: any number
    // When true, a null argument makes the result null without calling the function.
    bool nullIn = false;
    SlotFunction body;
};

class FunctionRegistry {
  public:
    explicit FunctionRegistry(const FunctionRegistry* parent = nullptr);
    FunctionRegistry(const FunctionRegistry&) = delete;
    FunctionRegistry& operator=(const FunctionRegistry&) = delete;

    // Registers (or replaces) `name`. Argument counts outside [minArgs, maxArgs] give
    // Error 1229 (too few) or 1230 (too many) before the function runs.
    void add(std::string_view name, int minArgs, int maxArgs, ValueFunction fn);
    void addSlot(std::string_view name, int minArgs, int maxArgs, SlotFunction fn,
                 bool nullIn = false);
    void remove(std::string_view name);

    // The entry for `name` here or in a parent, or nullptr.
    const FunctionEntry* find(std::string_view name) const;
    // Every name callable through this registry (its own and its parents'), upper case, sorted,
    // each once: for pickers that list what an expression may call.
    std::vector<std::string> names() const;
    std::uint64_t revision() const noexcept;
    const FunctionRegistry* parent() const noexcept { return parent_; }

  private:
    const FunctionRegistry* parent_;
    std::map<std::string, std::unique_ptr<FunctionEntry>, std::less<>> entries_;
    std::uint64_t revision_;  // starts from freshStamp(this)
};

// Adds the built-in functions (UPPER, SUBSTR, STR, DTOC, IIF, ...) to `registry`.
void registerBuiltins(FunctionRegistry& registry);
// A new registry holding the built-ins.
std::unique_ptr<FunctionRegistry> makeBuiltinRegistry();

}  // namespace xbase
