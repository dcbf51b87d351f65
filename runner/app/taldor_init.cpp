#include "runner/app/taldor_init.h"

#include <unistd.h>

#include "runner/core/system_services.h"
#include "runner/merch/office_tables.h"
#include "runner/merch/prices.h"

namespace portiva {

namespace {

// `ChkDir4Err` without messages for each folder; false at the first that is missing.
bool checkAll(RunnerContext& context,
              const std::vector<std::pair<const std::string*, bool>>& folders) {
    for (const auto& [path, create] : folders) {
        if (ChkDir4Err(context, *path, create, true)) return false;
    }
    return true;
}

}  // namespace

bool Taldor_Init(RunnerContext& context, const std::string& settingsFile,
                 std::vector<std::string>& searchPath) {
    RunnerGlobals& g = context.globals();
    g.filters = RangeFilters{};
    g.gcsetupfile = settingsFile;  // the drive map of the checks comes from it
    if (!checkAll(context, {{&g.progdir, false},
                            {&g.sysdir, false},
                            {&g.hlpdir, true},
                            {&g.repdir, true},
                            {&g.tmpdir, true},
                            {&g.logdir, true},
                            {&g.formdir, true},
                            {&g.libdir, true},
                            {&g.labdir, true}})) {
        return false;
    }
    // The overrides of the five movable folders and the globals of the settings file
    // (station, currency, report editing, masks, data area, number range, cash point).
    if (!context.loadSettings(settingsFile)) return false;
    if (!checkAll(context, {{&g.datdir, false},
                            {&g.impdir, true},
                            {&g.expdir, true},
                            {&g.picdir, true},
                            {&g.prvdir, true}})) {
        return false;
    }
    Set_CurSymbol(context);
    // The table engine here has no buffer memory of its own to cap; the operating system's
    // file cache serves instead.
    searchPath = {g.datdir, g.basedir, g.progdir, g.sysdir, g.repdir, g.labdir, g.libdir};
    if (::chdir(g.datdir.c_str()) != 0) return false;
    // The preferences record start2 (VAT, country, product VAT); the table is closed again.
    applyStartPreferences(context);
    if (context.session().area("propref")) context.session().close("propref");
    return true;
}

}  // namespace portiva
