// Values the cash point takes from the settings file: the installation's option strings and
// the security values that limit what cash-point staff may do.
//
// Option strings are the settings `OPTIONS`/`FILEOPTIONS`, `MENUOPTIONS` and `PROCOPTIONS`
// (empty by default), each with one blank appended.
//
// Security values: `Staff`/`Security` holds two numbers. The first is the rights mask; the
// second holds the days staff may go back in bits 0–9 (at most 999) and the highest discount
// in percent in bits 10–16 (at most 100). Without that entry the values come from
// `OPTIONS`/`Security1` (default 0) and `OPTIONS`/`Security2` (default 25607 = 25 × 1024 + 7)
// and are written to `Staff`/`Security` as two numbers of 10 digits with leading zeros.
// Outside the cash-point program (`istilvero` false, as in the transfer runner) the values are
// 0, 999 and 100 and nothing is read.
#pragma once

#include <string>

namespace portiva {

class RunnerContext;

std::string Get_FileOptions(const RunnerContext& ctx);
std::string Get_MenuOptions(const RunnerContext& ctx);
std::string Get_ProcOptions(const RunnerContext& ctx);

double GetSecurityMask(const RunnerContext& ctx);
int GetSecurityDaysBack(const RunnerContext& ctx);
int GetSecurityDiscount(const RunnerContext& ctx);

}  // namespace portiva
