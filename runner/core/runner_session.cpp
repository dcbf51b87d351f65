/*
 * Resolves a name through the base session first and turns to the runner's globals only when that
 * fails, then keeps the slot found in the name's binding.
 */
#include "runner/core/runner_session.h"

#include "runner/core/global_table.h"
#include "xbase/base/error.h"

namespace portiva {
namespace {

// The owner mark of bindings that name a global.
constexpr char kGlobalsOwner = 0;

}  // namespace

RunnerSession::RunnerSession(RunnerGlobals& globals, const xbase::FunctionRegistry& functions)
    : xbase::Session(nullptr, &functions), globals_(globals) {}

void RunnerSession::resolveName(const xbase::NameRef& name, xbase::Value& out) {
    xbase::NameBinding& b = name.binding;
    // A binding counts only while its stamp equals the session's; after a change the full lookup
    // runs again, so a field or variable that has appeared since then wins over the global.
    if (b.owner == &kGlobalsOwner && b.stamp == stamp()) {
        readGlobalSlot(globals_, static_cast<std::size_t>(b.slot), out);
        return;
    }
    try {
        xbase::Session::resolveName(name, out);
    } catch (const xbase::Error& e) {
        // A qualified name reaches the globals only as M.name; with another alias the error goes
        // on to the caller.
        const bool mayBeGlobal = name.kind != xbase::NameRef::Kind::Qualified || name.alias == "M";
        if (e.number() != xbase::err::kVariableNotFound || !mayBeGlobal) throw;
        const auto slot = globalSlot(name.name);
        if (!slot) throw;
        b = xbase::NameBinding{&kGlobalsOwner, stamp(), static_cast<std::int64_t>(*slot), -1};
        readGlobalSlot(globals_, *slot, out);
    }
}

}  // namespace portiva
