// Article identifiers and the shared number groups of the high-mark table.
//
// An article identifier is an 8-digit number in an 8-character field `identnr`, right-aligned.
// Values up to 9999999 are never handed out (the step from below 10000000 starts at 10000001),
// 99990000 and above are reserved and ignored when the highest identifier in use is sought,
// and only identifiers whose last digit is among the allowed tail digits (`idziffern`) are
// handed out or count as in use.
//
// `lastid` finds the highest identifier in use from the end of the `identnr` tag of the stock
// table `prolag` (and of `identref` when the caller has it open), walking back only over keys
// the rules exclude; without `identref` open, deleted stock entries count as in use. The table
// is never read in full.
//
// The high-mark table HIGHMARK.DBF in the data directory (created in the plain layout when
// missing) holds one record per number group (`gruppe` C(10)) with the last number handed out
// (`nummer`) and the stamp of its writer: workstation, network identification, drive, user,
// date and time of one clock reading, and — when the table has both — cash-point number and
// session identifier. A group's number is read and written only under the lock of its record,
// or, while the group is appended, under the header lock; every operation releases its locks
// before it returns.
//
// When a lock cannot be had within the session's retry time, the operation writes nothing,
// releases what it holds, reports the error (108 or 109) to the process-wide handler
// (`RunnerContext::reportError`) and returns nothing: no number a caller could mistake for an
// identifier. A damaged or unreadable HIGHMARK.DBF is reported the same way and never rewritten.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace portiva {

class RunnerContext;

using Number = std::int64_t;

Number lastid(RunnerContext& ctx);
// The next identifier after start (start 0: after `lastid`), stepping over disallowed tail
// digits up to 99989998, where the search stops whatever its last digit.
Number nextid(RunnerContext& ctx, Number start);

// True: the group's record is current and locked. False: it has none, and the header is
// locked for the caller to append it. Leaves the high-mark table current. Error 108 / 109 when
// a lock is not obtained (nothing stays locked then).
bool OpenHighmark(RunnerContext& ctx, std::string_view group);

// The next identifier after the greater of prev and the high mark, recorded as the high mark
// of IDENTNR. Leaves the high-mark table open.
std::optional<Number> newid(RunnerContext& ctx, Number prev);
// Reserves n identifiers after the greater of `lastid` and the high mark; returns the one just
// before the first of them.
std::optional<Number> claimident(RunnerContext& ctx, Number n);
// Gives back claimed identifiers: lowers the high mark to max(lastid, number), only when the
// last claim came from this very process.
void adjident(RunnerContext& ctx, Number number);
// max(proposed, high mark + 1), or the proposal itself with `overwrite`; recorded.
std::optional<Number> ClaimHiNum(RunnerContext& ctx, std::string_view group, Number proposed,
                                 bool overwrite = false);
// The group's high mark, 0 without a record (nothing is appended).
std::optional<Number> GetHighNum(RunnerContext& ctx, std::string_view group);

}  // namespace portiva
