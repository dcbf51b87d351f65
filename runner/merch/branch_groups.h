// Branches and cash points that form a group, as lists for an "in" condition.
//
// `GrpBranches` walks a second, read-only view of `profil` in code order and lists the codes of
// the branches whose `branch_grp` is the group, each in single quotes (a code holding one as the
// engine's literal), joined by commas, leaving out up to three codes. `GrpCashpoints` does the same
// over `prckasse` in cash-point order with the numbers written with 2 digits, without quotes,
// leaving out one cash point. An empty group (0) gives the empty text. The caller's work areas are
// as before.
#pragma once

#include <string>
#include <vector>

namespace portiva {

class RunnerContext;

std::string GrpBranches(RunnerContext& ctx, double group,
                        const std::vector<std::string>& leaveOut = {});
std::string GrpCashpoints(RunnerContext& ctx, double group, double leaveOut = 0);

}  // namespace portiva
