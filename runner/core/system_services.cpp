/*
 * Makes the system operations callable by name in expressions and hands them what they need from
 * the runner's context, such as system access, drive map, settings and UI port. Each registered
 * lambda reads its arguments through small helpers that replace missing or wrong ones, calls the
 * operation and wraps the answer as an engine value. Lambdas that need the context capture it by
 * reference, so it must outlive every call made through the registry. Two further entry points
 * choose the registry folder and add the state of the settings file to the directory check.
 */
#include "runner/core/system_services.h"

#include <unistd.h>

#include "runner/core/port_list.h"
#include "runner/core/region_data.h"
#include "runner/core/runner_context.h"
#include "runner/util/byte_text.h"
#include "runner/util/desktop_links.h"
#include "runner/util/devices.h"
#include "runner/util/directory_check.h"
#include "runner/util/env_string.h"
#include "runner/util/host_address.h"
#include "runner/util/machine_properties.h"
#include "runner/util/printers.h"
#include "runner/util/registry_keys.h"
#include "runner/util/serial_ports.h"
#include "runner/util/session_end.h"
#include "runner/util/sounds.h"
#include "xbase/base/error.h"

namespace portiva {
namespace {

using xbase::Args;
using xbase::EvalContext;
using xbase::Value;

// A text argument; one of another kind counts as an empty text, which every operation answers
// with its failure result (each operation catches its own failures).
std::string text(const Args& a, std::size_t i) {
    const Value* v = a.get(i);
    return v && v->isCharacter() ? v->text() : std::string();
}
// A flag argument; a missing one or one of another type gives the default.
bool flag(const Args& a, std::size_t i, bool fallback = false) {
    const Value* v = a.get(i);
    return v && v->isLogical() ? v->logical() : fallback;
}
// A text argument; a missing one or one of another type gives the default.
std::string optText(const Args& a, std::size_t i, const std::string& fallback = {}) {
    const Value* v = a.get(i);
    return v && v->isCharacter() ? v->text() : fallback;
}
// Gives a number without decimals, so that a code such as 2 shows as "2".
Value whole(double n) {
    return Value::numeric(n, 0);
}

// The two numbers after a name are the least and the greatest count of arguments. Direct access
// such as a[0] or a[2] in these groups relies on the lower bound; optional arguments must go
// through the helpers.
void registerDriveFunctions(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("CheckDrive", 1, 1, [&ctx](const Args& a, EvalContext&) {
        return whole(ctx.drives().CheckDrive(text(a, 0)));
    });
    r.add("DriveExists", 1, 1, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(ctx.drives().DriveExists(text(a, 0)));
    });
    r.add("Drive_Type", 1, 1, [&ctx](const Args& a, EvalContext&) {
        // An unknown drive has no type and gives .F., so the caller must expect either a number or
        // a logical.
        const auto type = ctx.drives().Drive_Type(text(a, 0));
        return type ? whole(*type) : Value::logical(false);
    });
    r.add("MediumReady", 1, 1, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(ctx.drives().MediumReady(text(a, 0)));
    });
    r.add("ChkFile", 1, 1, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(ctx.drives().ChkFile(text(a, 0)));
    });
    r.add("Get_DevInstanceID", 1, 1, [&ctx](const Args& a, EvalContext&) {
        return Value::character(Get_DevInstanceID(ctx.system(), ctx.drives(), text(a, 0)));
    });
    r.add("Get_UfDevName", 1, 1, [&ctx](const Args& a, EvalContext&) {
        return Value::character(Get_UfDevName(ctx.system(), text(a, 0)));
    });
    r.add("Eject_Device", 1, 2, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(Eject_Device(ctx.system(), text(a, 0), flag(a, 1)));
    });
    // Both flags default to false: ChkDir4Err(path) alone neither creates the folder nor
    // suppresses messages.
    r.add("ChkDir4Err", 1, 3, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(ChkDir4Err(ctx, text(a, 0), flag(a, 1), flag(a, 2)));
    });
}

// A number argument; a missing one or one of another type gives the default.
double number(const Args& a, std::size_t i, double fallback) {
    const Value* v = a.get(i);
    return v && v->isNumber() ? v->asDouble() : fallback;
}

// Text stays text and anything else is taken as a 32-bit number; std::get throws if the variant
// holds another kind, so a new kind needs its own branch.
Value registryResult(const RegistryValue& v) {
    if (const auto* text = std::get_if<std::string>(&v)) return Value::character(*text);
    return whole(std::get<std::uint32_t>(v));
}

void registerRegistryFunctions(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("MakeRegKey", 3, 3, [&ctx](const Args& a, EvalContext&) {
        // The value goes on with its kind intact, because the kind decides whether it can be
        // stored: a number or a text is kept, a date gives .F.
        return Value::logical(registryKeys(ctx).MakeRegKey(text(a, 0), text(a, 1), a[2]));
    });
    r.add("ModiRegKey", 3, 3, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(registryKeys(ctx).ModiRegKey(text(a, 0), text(a, 1), a[2]));
    });
    // The variable passed by reference is named by its name here: ReadRegKey(k, v, "lcWert").
    r.add("ReadRegKey", 3, 3, [&ctx](const Args& a, EvalContext&) {
        const auto v = registryKeys(ctx).ReadRegKey(text(a, 0), text(a, 1));
        const std::string variable = trim(text(a, 2));
        // The variable is set only when the value was found and a name is left after trimming, so
        // a failed read leaves its old content. The result speaks of the read alone: an existing
        // value with an empty variable name still gives .T.
        if (v && !variable.empty()) ctx.setVariable(variable, registryResult(*v));
        return Value::logical(v.has_value());
    });
}

void registerPortFunctions(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    // Called without arguments it lists the "None" row too and takes 255 as the upper limit of the
    // port numbers.
    r.add("GetAvailPorts", 0, 2, [&ctx](const Args& a, EvalContext&) {
        return whole(GetAvailPorts(ctx, flag(a, 0, true), static_cast<int>(number(a, 1, 255))));
    });
    r.add("Check_Port", 1, 1, [&ctx](const Args& a, EvalContext&) {
        // A port may be given as a number or a text. 3 becomes "3", and so does 3.7, since the
        // cast drops the fraction; other kinds end up as an empty text.
        const std::string port =
            a[0].isNumber() ? std::to_string(static_cast<int>(a[0].asDouble())) : text(a, 0);
        return Value::logical(Check_Port(ctx.system(), ctx.ini(), port));
    });
    r.add("PrnInstalled", 1, 1,
          [](const Args& a, EvalContext&) { return Value::logical(PrnInstalled(text(a, 0))); });
}

void registerProcessFunctions(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    r.add("LaunchApp", 1, 4, [&ctx](const Args& a, EvalContext&) {
        // A command that is no text is refused here, before anything is started; wrong kinds in
        // the other arguments only fall back to their defaults.
        if (!a[0].isCharacter()) return whole(-1);
        // An empty directory is passed on unchanged; only a given one goes through the drive map.
        const std::string dir = optText(a, 1);
        return whole(ctx.system().launcher.LaunchApp(
            a[0].text(), dir.empty() ? dir : ctx.drives().map().mapPath(dir), optText(a, 2),
            flag(a, 3), ctx.ui()));
    });
    // Operations without a result of their own answer .T., so that they can stand in an
    // expression; it says nothing about success.
    r.add("Peek_Win_Msgs", 0, 0, [&ctx](const Args&, EvalContext&) {
        ctx.ui().processEvents();
        return Value::logical(true);
    });
    r.add("Close_Windows", 1, 1, [&ctx](const Args& a, EvalContext&) {
        Close_Windows(ctx.system(), optText(a, 0));
        return Value::logical(true);
    });
    r.add("GetWmiProperty", 2, 2, [&ctx](const Args& a, EvalContext&) {
        return Value::character(GetWmiProperty(ctx.system(), text(a, 0), text(a, 1)));
    });
    r.add("IPNumFromName", 1, 1, [](const Args& a, EvalContext&) {
        return Value::character(IPNumFromName(optText(a, 0)));
    });
    r.add("ExpEnvString", 1, 1, [](const Args& a, EvalContext&) {
        return Value::character(ExpEnvString(optText(a, 0)));
    });
    r.add("IsAdmin", 0, 0, [](const Args&, EvalContext&) { return Value::logical(IsAdmin()); });
}

void registerDesktopFunctions(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    // A missing operation becomes "OPEN" and a missing third argument the temporary folder, which
    // is read from the globals at each call, so a later change of it counts.
    r.add("GoUrl", 1, 4, [&ctx](const Args& a, EvalContext&) {
        return whole(GoUrl(ctx.ui(), ctx.drives().map(), optText(a, 0), optText(a, 1, "OPEN"),
                           optText(a, 2, ctx.globals().tmpdir)));
    });
    r.add("ShowEmail", 3, 3, [&ctx](const Args& a, EvalContext&) {
        ShowEmail(ctx.ui(), ctx.drives().map(), optText(a, 0), optText(a, 1), optText(a, 2),
                  ctx.globals().tmpdir);
        return Value::logical(true);
    });
    r.add("Play_Sound", 1, 1, [&ctx](const Args& a, EvalContext&) {
        Play_Sound(ctx.system(), ctx.drives().map(), optText(a, 0), ctx.globals().sysdir);
        return Value::logical(true);
    });
}

void registerRegionFunctions(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    // Works on the context itself: the separators in the globals and the evaluation settings
    // change, so later expressions use the new marks.
    r.add("SetDecimalPoint", 0, 0, [&ctx](const Args&, EvalContext&) {
        SetDecimalPoint(ctx);
        return Value::logical(true);
    });
    // Arguments that are missing their number reach the operation as -1.
    r.add("GetRegionData", 2, 2, [](const Args& a, EvalContext&) {
        return Value::character(
            GetRegionData(static_cast<int>(number(a, 0, -1)), static_cast<int>(number(a, 1, -1))));
    });
    r.add("GetUserRegionData", 1, 1, [](const Args& a, EvalContext&) {
        return Value::character(GetUserRegionData(static_cast<int>(number(a, 0, -1))));
    });
}

}  // namespace

// Asks the settings at each call and keeps nothing. A configured folder goes through the drive
// map, while the default lies under the system root, which tests replace with their own tree.
RegistryKeys registryKeys(RunnerContext& ctx) {
    const std::string configured = ctx.ini().Get_IniVal("DIRECTORIES", "REGISTRY");
    if (configured.empty()) return RegistryKeys(ctx.system().path("/etc/taldorsys"));
    return RegistryKeys(ctx.drives().map().mapPath(configured));
}

bool ChkDir4Err(RunnerContext& ctx, const std::string& directory, bool create, bool noMessage) {
    const std::string& settings = ctx.globals().gcsetupfile;
    // Tests whether this process can read the settings file at the moment of the call; with no
    // file name set the answer is false without asking the system.
    const bool known = !settings.empty() && ::access(settings.c_str(), R_OK) == 0;
    return ChkDir4Err(ctx.system(), ctx.drives(), known, ctx.ui(), directory, create, noMessage);
}

// No name occurs in two groups, so their order does not matter; a new function needs only an entry
// in its group.
void registerSystemFunctions(xbase::FunctionRegistry& registry, RunnerContext& context) {
    registerDriveFunctions(registry, context);
    registerRegistryFunctions(registry, context);
    registerPortFunctions(registry, context);
    registerProcessFunctions(registry, context);
    registerDesktopFunctions(registry, context);
    registerRegionFunctions(registry, context);
}

}  // namespace portiva
