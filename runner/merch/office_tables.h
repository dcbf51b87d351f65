// The preferences table, saving an edited record, the messages for outdated table formats and
// the stocktaking questions.
//
// `getpref` opens `propref.dbf` of the system directory (created in the plain layout with the
// fields prefitem C(10), pref1–pref6 C(10), pref7–pref12 L, pref13–pref14 C(1), pref15 C(64)
// when missing), or selects it when open, and searches from the top for the item padded to 10;
// true when found, its record is then current. A damaged file is reported (the engine's error)
// and never overwritten. `applyStartPreferences` reads the item `start2` into `defaultvat`
// (pref4, when not empty), `gc_country` (the first 2 characters of pref6) and `gl_prodvat`
// (pref9), as the runner does at start.
//
// `SaveChgDat` writes the caller's edited variables (named like the fields; memo fields only
// with the flag) into the current record under its lock; while the lock is not had it asks
// with the text of `_chgmsg02_` ("Fehler beim Speichern", Retry/Cancel, Cancel preselected).
//
// `ChkFldErr` / `ChkIdxErr` show the outdated-format message when the open table lacks the
// field (of the type) or the index tag, and return true then.
//
// `Check_ValidInv` tells whether the last stocktaking (the last record of `proinvdt` in `invdat`
// order, or its current record when the caller has it open) covers a goods receipt of that date,
// branch, supplier and group; `Check_PartInv` whether that stocktaking was restricted.
#pragma once

#include <string>

#include "runner/util/calendar.h"

namespace portiva {

class RunnerContext;

bool getpref(RunnerContext& ctx, const std::string& item);
void applyStartPreferences(RunnerContext& ctx);

bool SaveChgDat(RunnerContext& ctx, bool withMemo);

bool ChkFldErr(RunnerContext& ctx, const std::string& field, const std::string& table,
               const std::string& type = {});
bool ChkIdxErr(RunnerContext& ctx, const std::string& index, const std::string& table);

bool Check_ValidInv(RunnerContext& ctx, JulianDay receipt, const std::string& branch,
                    const std::string& supplier, const std::string& group);
bool Check_PartInv(RunnerContext& ctx);

}  // namespace portiva
