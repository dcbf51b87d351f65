// Code checks of the forms and modules: whether a code exists, the only usable code of a
// table, the collection that fits today, and size values.
//
// `codexists` opens the table read-only when needed (closed again, its record pointer kept);
// with an index it searches there (whole key for text codes), without one by the key of the
// table's first tag: CODNR, BANKNR, PNR and PRCOD whole key, KASSENR and GRSCHL by the
// session's comparison mode, any other key gives false.
//
// `Only1Code` works on a table the caller has open: over the records with a non-empty code
// (`grschl` for progrsch, else `codnr`) that are not withdrawn (`dontuse`, when the table has
// it), the code when the smallest and the largest are equal, else the empty text.
//
// `KollBestMatch` picks the collection of `prokoll` that fits `today`: the only one in use,
// else among those starting within today − 300 … today + 62 and ending within today … today +
// 365 days the one nested inside the earlier candidate (table order), else the same with the
// windows today − 365 … + 120 and today − 31 … + 730; the empty text when none fits.
//
// `FindSize` finds the full 9-character size value whose size text (characters 5–9) equals
// the first 5 characters of the text, both upper-cased, row by row in the size array the
// module loaded (`RunnerGlobals::sizeArray`); the default (or the empty text) otherwise.
// `grfunc` gives characters 5–9 of a size value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runner/util/calendar.h"
#include "xbase/expr/value.h"

namespace portiva {

class RunnerContext;

bool codexists(RunnerContext& ctx, const xbase::Value& table, const xbase::Value& code,
               const std::optional<std::string>& index = std::nullopt);
std::string Only1Code(RunnerContext& ctx, std::string_view table);
std::string KollBestMatch(RunnerContext& ctx, JulianDay today);
std::string FindSize(const RunnerContext& ctx, std::string_view sizeText,
                     const std::optional<std::string>& fallback = std::nullopt);
std::string grfunc(std::string_view sizeValue);

}  // namespace portiva
