// `POS_Settings`: the cash point's own record, which the runner offers its transfer modules
// (the runner itself never calls it).
//
// Looks up `cashpointnr` in the cash-point table `prckasse` of the data folder (index
// `kassenr`, opened read-only unless open, closed again when opened here). Found: a trimmed
// three-letter `currency` other than `gccurrency` replaces it (and the currency symbol);
// `ladenfil` = `lagfil` (the cash point's stock branch), `umbuchfil` = `umbfil` (the branch it
// transfers to), `gnbranchgrp` = `branch_grp`; `gcbranchlst`, `x_auxfil1`, `x_auxfil2` are
// cleared. When the cash point has no stock branch of its own but a transfer branch or a group,
// the branch table `profil` (index `codnr`) completes it: the group's branch list, the transfer
// branch's `auxfil1`/`auxfil2` when the table has these text fields, and its group when the
// cash point has none (two different groups cancel each other: group 0, no list). True when the
// cash point was found; false without the table or on any error while reading.
#pragma once

namespace portiva {

class RunnerContext;

bool POS_Settings(RunnerContext& context);

}  // namespace portiva
