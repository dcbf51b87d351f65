/*
 * Nothing is cached: a getter reads the settings file anew on each call that needs it. For the
 * security values `readSecurity` fetches both numbers, `limitsBits` makes an integer of the
 * second, and the getters cut out their bits and cap them.
 */
#include "runner/merch/office_settings.h"

#include <array>
#include <cmath>

#include "runner/core/runner_context.h"
#include "runner/util/number_text.h"

namespace portiva {
namespace {

std::string option(const RunnerContext& ctx, const char* key) {
    return ctx.ini().Get_IniVal("OPTIONS", key) + " ";
}

struct SecurityValues {
    double mask = 0;
    double limits = 25607;
};

SecurityValues readSecurity(const RunnerContext& ctx) {
    const IniAccess ini = ctx.ini();
    // Both fields start as numbers, the type that `std::get<double>` asks for below; it throws on
    // another one.
    std::array<IniField, 2> fields = {0.0, 0.0};
    if (ini.Get_Multi_Ini("Staff", "Security", fields)) {
        return {std::get<double>(fields[0]), std::get<double>(fields[1])};
    }
    const SecurityValues values{readNumber(ini.Get_IniVal("OPTIONS", "Security1", "0")),
                                readNumber(ini.Get_IniVal("OPTIONS", "Security2", "25607"))};
    // Once stored, this entry is found first, so later changes to the two `OPTIONS` keys no longer
    // count.
    const std::array<IniField, 2> stored = {Num2Str(values.mask, 10), Num2Str(values.limits, 10)};
    ini.Set_Multi_Ini("Staff", "Security", stored);
    return values;
}

long long limitsBits(const RunnerContext& ctx) {
    const double limits = readSecurity(ctx).limits;
    // A cast of a double beyond the range of long long is undefined, so the value is first reduced
    // below 1e15; smaller values stay as they are.
    return std::isfinite(limits) ? static_cast<long long>(std::fmod(std::trunc(limits), 1e15)) : 0;
}

}  // namespace

std::string Get_FileOptions(const RunnerContext& ctx) {
    return option(ctx, "FILEOPTIONS");
}
std::string Get_MenuOptions(const RunnerContext& ctx) {
    return option(ctx, "MENUOPTIONS");
}
std::string Get_ProcOptions(const RunnerContext& ctx) {
    return option(ctx, "PROCOPTIONS");
}

double GetSecurityMask(const RunnerContext& ctx) {
    if (!ctx.globals().istilvero) return 0;
    return std::trunc(readSecurity(ctx).mask);
}

int GetSecurityDaysBack(const RunnerContext& ctx) {
    if (!ctx.globals().istilvero) return 999;
    // 1023 in the low ten bits becomes 999.
    return static_cast<int>(std::min<long long>(limitsBits(ctx) & 0x3FF, 999));
}

int GetSecurityDiscount(const RunnerContext& ctx) {
    if (!ctx.globals().istilvero) return 100;
    // 25607 >> 10 is 25; the mask drops the bits above the seven of the discount.
    return static_cast<int>(std::min<long long>((limitsBits(ctx) >> 10) & 0x7F, 100));
}

}  // namespace portiva
