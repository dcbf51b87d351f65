// Price arithmetic: VAT in gross prices, price rounding, margins, the former national currency
// and currency symbols.
//
// Every amount that comes out is rounded to 2 decimals, halves away from zero, in decimal: the
// number is rounded as it reads with 15 significant digits, so 1.005 gives 1.01 although its
// binary double lies just below the half (`amount2`).
//
// `RoundCalc` turns the amount into whole cents c first. Types 1 … 7 round to 0.01, 0.02, 0.05,
// 0.10, 0.20, 0.50 and 1.00 (types 2, 3, 5, 6 by dividing by 2 or 5, rounding to 2 or 1
// decimals and multiplying back). Any other type uses the table `rounding` when the caller has
// it open (the alias "rounding"), else 0.01. From the table, the record with the narrowest
// range `rangelo` ≤ c ≤ `rangehi` decides by `calctyp`: "F" the fixed price `value`, "N" the
// nearest multiple of `value` (halves away from zero), "U" the next multiple of `value` at or
// above c, "D" the next one at or below c — an amount already on a multiple stays for both,
// anything above one moves. A record with another type, a `value` of 0 or below for N, U and D,
// or no record leaves c unchanged. The table's record pointer is put back afterwards.
//
// `CalcPerc` is the markup in percent of the purchase price, `HSpanne` the margin in percent
// of the selling price; a purchase price (for `CalcPerc`) or a selling price (for `HSpanne`) of
// 0 gives 0, since no percentage of nothing exists and the cash point must not stop on it.
//
// `Get_CurSymbol` in Windows-1252 by the leading characters of the code: "EUR" → "€" (0x80),
// "USD" "AUD" "CAD" "HKD" "NZD" → "$", "GBP" "GIP" "CYP" → "£" (0xA3), "CHF" → one blank,
// "DKK" → "K", any other text → "¤" (0xA4).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace xbase {
class Session;
}

namespace portiva {

class RunnerContext;

double amount2(double x);

double MwstBetr(double gross, double rate);
double NettoBetr(double gross, double rate);
double BruttoBetr(double net, double rate);

double RoundCalc(xbase::Session& session, double amount, std::optional<int> type);

double CalcPerc(double purchase, double selling, int decimals = 2);
double HSpanne(double purchase, double selling, int decimals = 2);

double dm2eu(double amount, double eurofakt);
double eu2dm(double amount, double eurofakt);

std::string Get_CurSymbol(std::string_view code);
// Sets `gccursymbol` from `gccurrency`.
void Set_CurSymbol(RunnerContext& ctx);

}  // namespace portiva
