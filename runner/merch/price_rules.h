// Prices that depend on master data: the VAT rate of a product group, calculation surcharges
// and the selling price they give, and the due date with its cash discount.
//
// `Vat_Rate`: `defaultvat` unless VAT by product group is on (`gl_prodvat`) and the group has a
// VAT code; then that code's rate among the codes of the installation's country (`gc_country`),
// else among all codes, else `defaultvat`.
//
// `ZuschlWert` reads only tables the caller has open: the group's surcharge from `prowar`, or
// else the supplier's from `prolief` (codes padded to 3; 0 when neither has one). `warzuschl`
// opens `prowar` when needed. `warcalc` gives purchase price × (1 + surcharge ÷ 100) and says so
// in the status window, or the caller's current selling price `vkpreis` when the group has no
// surcharge, so that assigning the result leaves the price unchanged.
//
// `faellig` decides whether an invoice is due: with the caller's `rganzsp` (days before the
// first deadline from which it counts as due) and `rgkarr` (grace days added to every deadline),
// setting the caller's `skproz` to the discount that applies on `today`.
#pragma once

#include <string>

#include "runner/util/calendar.h"
#include "xbase/expr/value.h"

namespace portiva {

class RunnerContext;

double Vat_Rate(RunnerContext& ctx, const xbase::Value& group);
double ZuschlWert(RunnerContext& ctx, const xbase::Value& group, const xbase::Value& supplier);
double warzuschl(RunnerContext& ctx, const xbase::Value& group);
double warcalc(RunnerContext& ctx, const xbase::Value& group, double purchase);
bool faellig(RunnerContext& ctx, const xbase::Value& scale, double amount, JulianDay valueDate,
             JulianDay today);

}  // namespace portiva
