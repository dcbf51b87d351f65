/*
 * Derives rates, surcharges, selling prices and due dates from the installation's tables. Lookups
 * go from the specific to the general and end in a default, so a missing code or record never
 * stops a calculation. Some results also travel through session variables: vkpreis, rganzsp and
 * rgkarr are read, and skproz is written.
 */
#include "runner/merch/price_rules.h"

#include <cmath>
#include <cstdio>

#include "runner/core/runner_context.h"
#include "runner/core/used_table.h"
#include "runner/merch/code_lookups.h"
#include "runner/merch/kept_position.h"
#include "runner/merch/prices.h"
#include "runner/merch/table_lookup.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {
namespace {

using xbase::Value;

// Padding makes "5" match a stored "5  ". Longer codes stay whole, and a value that is not text
// becomes three blanks.
std::string padded3(const Value& code) {
    std::string s = code.isCharacter() ? code.text() : std::string();
    s.resize(std::max<std::size_t>(s.size(), 3), ' ');
    return s;
}

// The `kalkzuschl` of the code in a table the caller has open; nothing when not found.
std::optional<double> surchargeInOpen(RunnerContext& ctx, const char* table, const Value& code) {
    // The area check comes first because the lookup would otherwise open the table itself.
    if (blankCode(code) || !ctx.session().area(table)) return std::nullopt;
    const auto s =
        lookupField(ctx, {table, "codnr"}, Value::character(padded3(code)), "kalkzuschl");
    // A surcharge of 0 counts as none, which is what lets ZuschlWert go on from the group to the
    // supplier.
    if (!s || s->asDouble() == 0) return std::nullopt;
    return s->asDouble();
}

// The VAT rate of the code among the records that meet `country` (all when empty).
std::optional<double> rateOfCode(RunnerContext& ctx, const std::string& vatCode,
                                 const std::string& country) {
    TableCatalog catalog(ctx.session(), ctx.globals());
    UsedTable used(catalog, "vatcodes", TableOpen::lookup({}));
    xbase::WorkArea& a = used.area();
    std::optional<KeptPosition> kept;
    // Only a table the caller already had open has a position worth keeping. Being declared after
    // the table's holder, the guard is destroyed first, while the area still exists.
    if (!used.openedHere()) kept.emplace(a);
    for (a.goTop(); !a.eof(); a.skip()) {
        if (a.value("codnr").text() != vatCode) continue;
        if (!country.empty() && a.value("countrycod").text().substr(0, 2) != country) continue;
        return a.value("vatperc").asDouble();
    }
    return std::nullopt;
}

// A variable that is missing or not numeric counts as 0.
double variableNumber(RunnerContext& ctx, const char* name) {
    const Value* v = ctx.session().variable(name);
    return v && v->isNumber() ? v->asDouble() : 0;
}

}  // namespace

double Vat_Rate(RunnerContext& ctx, const Value& group) {
    const double standard = ctx.globals().defaultvat;
    if (blankCode(group) || !ctx.globals().gl_prodvat) return standard;
    const auto code = lookupField(ctx, {"prowar", "codnr"}, group, "vatcode");
    if (!code || blankCode(*code)) return standard;
    std::string country = ctx.globals().gc_country.substr(0, 2);
    // Padding to two characters also keeps an unset country from being empty, which rateOfCode
    // would take as no country filter at all.
    country.resize(2, ' ');
    if (const auto rate = rateOfCode(ctx, code->text(), country)) return *rate;
    return rateOfCode(ctx, code->text(), {}).value_or(standard);
}

double ZuschlWert(RunnerContext& ctx, const Value& group, const Value& supplier) {
    if (const auto s = surchargeInOpen(ctx, "prowar", group)) return *s;
    return surchargeInOpen(ctx, "prolief", supplier).value_or(0);
}

double warzuschl(RunnerContext& ctx, const Value& group) {
    if (blankCode(group)) return 0;
    const auto s =
        lookupField(ctx, {"prowar", "codnr"}, Value::character(padded3(group)), "kalkzuschl");
    return s ? s->asDouble() : 0;
}

double warcalc(RunnerContext& ctx, const Value& group, double purchase) {
    const double surcharge = warzuschl(ctx, group);
    if (surcharge == 0) return variableNumber(ctx, "vkpreis");
    char percent[16];
    // Only the message shows a rounded percentage; the price uses the exact one, so 80 with 45 %
    // gives 116.
    std::snprintf(percent, sizeof percent, "%3.0f", std::round(surcharge));
    ctx.ui().statusMessage(
        std::string("Kalkulationszuschlag von ") + percent + " % f\xFCr diese Warengruppe", 0);
    return amount2(purchase * (1 + surcharge / 100));
}

bool faellig(RunnerContext& ctx, const Value& scale, double amount, JulianDay valueDate,
             JulianDay today) {
    // Set before any return, so a discount from an earlier call cannot linger.
    ctx.session().setVariable("skproz", Value::numeric(0, 2));
    if (blankCode(scale) || amount == 0) return true;
    struct Step {
        double days, percent;
    };
    std::vector<Step> steps;
    const auto found = lookupRecord(ctx, {"proskto", "staffnr", false}, scale, [&](auto& a) {
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            steps.push_back({a.value("staff" + n + "tage").asDouble(),
                             a.value("staff" + n + "proz").asDouble()});
        }
        return std::string();
    });
    // The test for a found record must come first, as steps is empty without one.
    if (!found || steps.front().days == 0) return true;
    const double anticipation = variableNumber(ctx, "rganzsp");
    const double grace = variableNumber(ctx, "rgkarr");
    // With value date 100, a first deadline of 10 days and rganzsp 3, the invoice counts as due
    // from day 107. Negative amounts never wait.
    if (today < valueDate + steps.front().days - anticipation && amount > 0) return false;
    for (const Step& step : steps) {
        if (step.days == 0) return true;
        // The first deadline not yet passed decides. With 10 and 30 days, grace 2 and value date
        // 100, day 112 still gets the first percentage and day 113 the second. A step of 0 days
        // ends the scale without a discount.
        if (today <= valueDate + step.days + grace) {
            ctx.session().setVariable("skproz", Value::numeric(step.percent, 2));
            return true;
        }
    }
    return true;
}

}  // namespace portiva
