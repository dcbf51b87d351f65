// The lookup family: the description of a master code, or a default text.
//
// Each function finds the code in its table (table_lookup.h: borrowed when open, else opened
// read-only and closed again) and makes its text of the record:
//
//   WarBezFunc  prowar   codnr  exact   trimmed codbez + " "   "!" codes: fixed texts
//   LieBezFunc  prolief  codnr  exact   trimmed codbez + " "
//   FarBezFunc  profarbe codnr  exact   trimmed codbez + " "
//   KolBezFunc  prokoll  codnr  exact   trimmed codbez + " "
//   FilBezFunc  profil   codnr (text) / filnum (number, 0 = empty), exact
//   PersFunc    propers  pnr    the number as 3-character text; pname as stored
//   zahlfunc    prczahl  codnr  numeric; trimmed codbez + " "
//   kollfunc    prokoll  codnr  codbez in 10, " (MM.YY-MM.YY)"
//   grbez       progrsch grschl size text of one position (table left open)
//   grschfunc   progrsch grschl the scale's heading line (72 or 90 characters)
//   ArtBezFunc  artikel  ARTIKELNR / LART / WART / LWART by what is given
//   kndfunc     prokunde ADRNR  adrname1[, adrname2] cut to 30
//   kassfunc    prckasse KASSENR codbez as stored
//   SkontoBez   proskto  staffnr; ktobez, ktoart kbkonten KNTNUM (ktoart leaves it open)
//   BteBezFunc, DtbBezFunc, FedasBezFunc on BteWarGr, DtbWarGr, FedasGrp, only when open
//   vatbezfunc, vatpercfnc vatcodes codnr; CurBezFunc, Cur_Rate curcodes codnr
//
// Lookups marked exact compare the whole key; the others follow the session's comparison mode.
// A code that is not text (or not a number where a number is taken) or is blank gives the
// empty text; a code not found gives the default ("UNBEKANNT" + blank unless the table above
// says otherwise or a text default is passed). When its table cannot be opened, the first five
// and `WarCodeFnc` give the empty text; the others raise the engine's error for the
// process-wide handler.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xbase/expr/value.h"

namespace portiva {

class RunnerContext;

using Default = std::optional<std::string>;

std::string WarBezFunc(RunnerContext& ctx, const xbase::Value& code, const Default& d = {});
std::string LieBezFunc(RunnerContext& ctx, const xbase::Value& code, const Default& d = {});
std::string FarBezFunc(RunnerContext& ctx, const xbase::Value& code, const Default& d = {});
std::string KolBezFunc(RunnerContext& ctx, const xbase::Value& code, const Default& d = {});
std::string FilBezFunc(RunnerContext& ctx, const xbase::Value& code, const Default& d = {});

// Any code table whose first index is on `codnr`; "FEHLER" for another first index. PRCZAHL is
// searched by the code's numeric value, PROWAR knows the "!" codes, PROKOLL takes the first 2
// characters; the last two and PRCZAHL answer "UNBEKANNT " when the code is missing.
std::string BezFunc(RunnerContext& ctx, const xbase::Value& table, const xbase::Value& code,
                    const Default& d = {});

// The group's number as text, zero-padded to `digits`, when numeric product-group codes are on
// (`gl_numwarcod`) and the group has one; else the code itself.
std::string WarCodeFnc(RunnerContext& ctx, const xbase::Value& code, std::optional<int> digits);

std::string PersFunc(RunnerContext& ctx, const xbase::Value& number, const Default& d = {});
std::string zahlfunc(RunnerContext& ctx, const xbase::Value& number, const Default& d = {});
std::string kollfunc(RunnerContext& ctx, const xbase::Value& code, const Default& d = {});
std::string grbez(RunnerContext& ctx, const xbase::Value& scale, double position);
std::string grschfunc(RunnerContext& ctx, const xbase::Value& scale);
std::string ArtBezFunc(RunnerContext& ctx, const xbase::Value& article,
                       const xbase::Value& supplier, const xbase::Value& group);
std::string kndfunc(RunnerContext& ctx, const xbase::Value& number, const Default& d = {});
std::string kassfunc(RunnerContext& ctx, const xbase::Value& number, const Default& d = {});
std::string SkontoBez(RunnerContext& ctx, const xbase::Value& code, const Default& d = {});
std::string ktobez(RunnerContext& ctx, const xbase::Value& account, const Default& d = {});
std::string ktoart(RunnerContext& ctx, const xbase::Value& account, const Default& d = {});
std::string ktotypbez(std::string_view letter);
std::string BteBezFunc(RunnerContext& ctx, const xbase::Value& code, const Default& d = {});
std::string DtbBezFunc(RunnerContext& ctx, const xbase::Value& code, const Default& d = {});
std::string FedasBezFunc(RunnerContext& ctx, const xbase::Value& code, const Default& d = {});

std::string vatbezfunc(RunnerContext& ctx, const xbase::Value& code, const Default& d = {});
double vatpercfnc(RunnerContext& ctx, const xbase::Value& code, double fallback = 0.0);
std::string CurBezFunc(RunnerContext& ctx, const xbase::Value& code, const Default& d = {});
double Cur_Rate(RunnerContext& ctx, const xbase::Value& code, double fallback = 0.0);

// Whether a text is missing or blank (the lookups' "no code").
bool blankCode(const xbase::Value& code);

}  // namespace portiva
