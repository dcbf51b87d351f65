/*
 * Does the arithmetic of prices: VAT, rounding, margins, currency conversion and the currency
 * symbol. Amounts are rounded half away from zero, and RoundCalc first turns them into whole cents
 * so that steps and table ranges compare whole numbers. Except for the rounding table and the
 * symbol setter, results depend on the arguments alone.
 */
#include "runner/merch/prices.h"

#include <cmath>
#include <limits>

#include "runner/core/runner_context.h"
#include "runner/merch/kept_position.h"
#include "xbase/expr/expr_format.h"
#include "xbase/session/session.h"

namespace portiva {
namespace {

// Rounds c/100 to a multiple of `step` cents by the divide-round-multiply rule.
double roundToStep(double c, int divisor, int decimals) {
    // For 1233 cents, divisor 5 and 2 decimals: 12.33 / 5 is 2.466, rounded 2.47, times 5 is
    // 12.35.
    return amount2(xbase::roundHalfAway(c / 100.0 / divisor, decimals) * divisor);
}

double fixedStep(double c, int type) {
    // The steps grow with the type: 0.02, 0.05, 0.10, 0.20, 0.50 and 1.00 for types 2 to 7;
    // anything else keeps the cents.
    switch (type) {
        case 2:
            return roundToStep(c, 2, 2);
        case 3:
            return roundToStep(c, 5, 2);
        case 4:
            return amount2(xbase::roundHalfAway(c / 100.0, 1));
        case 5:
            return roundToStep(c, 2, 1);
        case 6:
            return roundToStep(c, 5, 1);
        case 7:
            return amount2(xbase::roundHalfAway(c / 100.0, 0));
        default:
            return amount2(c / 100.0);
    }
}

double byRule(double c, char rule, double value) {
    // Tested before the check below because here the value is the price in cents itself and may be
    // 0. For the other rules it is a step, and 0 would divide by zero. With 1233 and step 50, N
    // and U give 1250 and D gives 1200.
    if (rule == 'F') return value;
    if (value <= 0) return c;
    switch (rule) {
        case 'N':
            return xbase::roundHalfAway(c / value, 0) * value;
        case 'U':
            return std::ceil(c / value) * value;
        case 'D':
            return std::floor(c / value) * value;
        default:
            return c;
    }
}

// The cents after the rounding table, or c when no record applies.
double byTable(xbase::WorkArea& table, double c) {
    const KeptPosition kept(table);
    double best = std::numeric_limits<double>::infinity();
    double result = c;
    for (table.goTop(); !table.eof(); table.skip()) {
        const double lo = table.value("rangelo").asDouble();
        const double hi = table.value("rangehi").asDouble();
        // Both limits are inclusive, and the narrowest matching range wins: 1233 takes 1000 to
        // 2000 over 0 to 100000. Between equally wide ranges the first record stays.
        if (!(lo <= c && c <= hi && hi >= lo) || hi - lo >= best) continue;
        best = hi - lo;
        const std::string type = table.value("calctyp").text();
        result = byRule(c, type.empty() ? ' ' : type.front(), table.value("value").asDouble());
    }
    return result;
}

double percentOf(double difference, double base, int decimals) {
    if (base == 0) return 0;
    return xbase::roundHalfAway(100.0 * difference / base, decimals);
}

}  // namespace

double amount2(double x) {
    return xbase::roundHalfAway(x, 2);
}

double MwstBetr(double gross, double rate) {
    // The rate is a percentage contained in the gross amount: 119 at 19 gives 19 here and 100 in
    // NettoBetr.
    return amount2(rate * gross / (100.0 + rate));
}
double NettoBetr(double gross, double rate) {
    return amount2(100.0 * gross / (100.0 + rate));
}
double BruttoBetr(double net, double rate) {
    return amount2(net * (100.0 + rate) / 100.0);
}

double RoundCalc(xbase::Session& session, double amount, std::optional<int> type) {
    const double c = xbase::roundHalfAway(amount * 100.0, 0);
    // An explicit type takes precedence over the table, so type 1 gives plain cents even while
    // rounding is open.
    if (type && *type >= 1 && *type <= 7) return fixedStep(c, *type);
    if (xbase::WorkArea* table = session.area("rounding")) return amount2(byTable(*table, c) / 100);
    return fixedStep(c, 1);
}

double CalcPerc(double purchase, double selling, int decimals) {
    // The margin relates to the purchase price, in HSpanne to the selling price: 50 and 80 give 60
    // here and 37.5 there. A base of 0 gives 0.
    return percentOf(selling - purchase, purchase, decimals);
}
double HSpanne(double purchase, double selling, int decimals) {
    return percentOf(selling - purchase, selling, decimals);
}

double dm2eu(double amount, double eurofakt) {
    // A factor of 0 gives 0 instead of a division by zero.
    return eurofakt == 0 ? 0 : amount2(amount / eurofakt);
}
double eu2dm(double amount, double eurofakt) {
    return amount2(amount * eurofakt);
}

std::string Get_CurSymbol(std::string_view code) {
    auto is = [&](std::initializer_list<std::string_view> codes) {
        for (std::string_view c : codes)
            if (code.substr(0, c.size()) == c) return true;
        return false;
    };
    // The symbols are single Windows-1252 bytes: 0x80 is the euro, 0xA3 the pound and 0xA4 the
    // general currency sign for unlisted codes.
    if (is({"EUR"})) return "\x80";
    if (is({"USD", "AUD", "CAD", "HKD", "NZD"})) return "$";
    if (is({"GBP", "GIP", "CYP"})) return "\xA3";
    if (is({"CHF"})) return " ";
    if (is({"DKK"})) return "K";
    return "\xA4";
}

void Set_CurSymbol(RunnerContext& ctx) {
    // The symbol is a stored copy, so this has to run again after gccurrency changes.
    ctx.globals().gccursymbol = Get_CurSymbol(ctx.globals().gccurrency);
}

}  // namespace portiva
