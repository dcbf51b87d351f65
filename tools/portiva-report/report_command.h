// portiva-report: runs a report or label layout over a table without the runner, for
// administrators and scripts.
//
//   portiva-report LAYOUT --table FILE.dbf [--for EXPR] [--order TAG] [--title TEXT]
//                  [--base DIR] (--out FILE.pdf | --printer NAME | --preview)
//
// With --base the layout's expressions reach the procedure library's functions in the
// runner's environment of that installation (its settings file read), as in the runner;
// without it, the expression engine's own functions only. The table is opened read-only and
// shared; --order makes one of its structural index's tags
// the order; --for becomes the run's FOR clause (the expression is taken as it is: it is the
// caller's own condition, not data). On a terminal the pages are counted on the error stream as
// they are finished. Problems in the layout's objects are listed there as warnings; the run
// goes on. --preview shows the runner's report preview; without a display it refuses. Exit 0
// when the output was made, 1 when the run failed (file, table, expression of the clause,
// output, no display for the preview), 2 on a call that does not parse.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace portiva {

int runReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace portiva
