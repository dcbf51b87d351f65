// Range filters: the process-wide from/to settings of product groups, suppliers, branches and
// collections turned into filter conditions over stock and sales records and into short texts
// for report headings, with the codes checked against the master tables.
//
// A condition is an expression text of the table engine over the record fields `warengr`,
// `lieferant`, `filiale` or `kollektion`; callers join it with their own by ".AND." and apply
// it as a filter. ".T." means no restriction. Every code enters the text through the quoting
// helper, so a code holding quotes or brackets can never change what the condition does.
//
//   filt_war / filt_lief  both bounds blank: `!EMPTY(warengr)` (".T." with canEmpty), "Alle";
//                         one code: warengr == code, text code + " " + 15 characters of the
//                         description, "… nicht in den Stammdaten!" when it is unknown;
//                         only the upper bound: warengr >= "  0" .AND. warengr <= bis, "bis …";
//                         a range: "von … bis …", "…bereich falsch gewählt!" when inverted.
//   filt_fil              as above over the branches' numeric values (VAL(filiale)).
//   filt_fil2             the single branches fili1 … fili6 (variables, when they exist as
//                         text): (filiale == a .OR. …), or the empty condition (no restriction).
//   filt_koll             koll1 … koll8 in the same way, ".T." and "Alle" without any.
// Messages go to the status window for up to 60 seconds. The result is false for an unknown
// code or an inverted range; condition and text are set all the same.
#pragma once

namespace portiva {

class RunnerContext;

bool filt_war(RunnerContext& ctx, bool canEmpty = false);
bool filt_lief(RunnerContext& ctx, bool canEmpty = false);
bool filt_fil(RunnerContext& ctx);
bool filt_fil2(RunnerContext& ctx);
bool filt_koll(RunnerContext& ctx);

}  // namespace portiva
