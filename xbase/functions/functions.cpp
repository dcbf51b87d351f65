/*
 * Stores callables under upper-cased names and resolves a name by walking from one registry up
 * through its parents, so a child's entry hides a parent's of the same name. Both ways of
 * registering end in addSlot, which gives the registry sole ownership of the entry. Changes touch
 * only the registry they are called on, while lookup, listing and revision cover the whole chain.
 * Parents are borrowed and must outlive their children.
 */
#include "xbase/functions/functions.h"

#include <set>
#include <utility>

#include "xbase/expr/eval_context.h"

namespace xbase {

namespace {

// Converts ASCII letters only and ignores the locale; other bytes pass unchanged.
std::string upperName(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

FunctionRegistry::FunctionRegistry(const FunctionRegistry* parent)
    : parent_(parent), revision_(freshStamp(this)) {}

void FunctionRegistry::add(std::string_view name, int minArgs, int maxArgs, ValueFunction fn) {
    addSlot(
        name, minArgs, maxArgs,
        [fn = std::move(fn)](const Args& args, EvalContext& ctx, Value& result) {
            result = fn(args, ctx);
        },
        false);
}

void FunctionRegistry::addSlot(std::string_view name, int minArgs, int maxArgs, SlotFunction fn,
                               bool nullIn) {
    auto entry = std::make_unique<FunctionEntry>();
    entry->name = upperName(name);
    entry->minArgs = minArgs;
    entry->maxArgs = maxArgs;
    entry->nullIn = nullIn;
    entry->body = std::move(fn);
    std::string key = entry->name;
    // Replacing a name destroys its earlier entry, so a pointer cached from find() is unusable
    // once the revision has moved.
    entries_[std::move(key)] = std::move(entry);
    ++revision_;
}

void FunctionRegistry::remove(std::string_view name) {
    // Removing an own entry can uncover a parent's entry of that name.
    if (entries_.erase(upperName(name)) > 0) ++revision_;
}

const FunctionEntry* FunctionRegistry::find(std::string_view name) const {
    // Names reach here upper-cased by the parser; others are normalised first.
    bool upper = true;
    for (char c : name)
        upper = upper && !(c >= 'a' && c <= 'z');
    const FunctionRegistry* r = this;
    const std::string normalised = upper ? std::string() : upperName(name);
    const std::string_view key = upper ? name : std::string_view(normalised);
    for (; r != nullptr; r = r->parent_) {
        auto it = r->entries_.find(key);
        if (it != r->entries_.end()) return it->second.get();
    }
    return nullptr;
}

std::vector<std::string> FunctionRegistry::names() const {
    std::set<std::string> all;
    for (const FunctionRegistry* r = this; r != nullptr; r = r->parent_)
        for (const auto& [name, entry] : r->entries_)
            all.insert(name);
    return {all.begin(), all.end()};
}

// With stamps 5 here and 7 in the parent this gives 12; a registration in either makes it 13.
std::uint64_t FunctionRegistry::revision() const noexcept {
    std::uint64_t sum = 0;
    for (const FunctionRegistry* r = this; r != nullptr; r = r->parent_)
        sum += r->revision_;
    return sum;
}

std::unique_ptr<FunctionRegistry> makeBuiltinRegistry() {
    auto registry = std::make_unique<FunctionRegistry>();
    registerBuiltins(*registry);
    return registry;
}

}  // namespace xbase
