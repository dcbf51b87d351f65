// Runs a report or label layout over the current work area of a session and hands its pages,
// as each is finished, to a page sink (page_sink.h: PDF, printer, page list).
//
// What a run does, in the platform's report engine's terms:
// - Records: the current work area of the session, under its order, filter and deleted
//   setting, restricted by the filter clause (filter_clause.h: ALL, REST, NEXT n, RECORD n,
//   FOR, WHILE). After the run the record pointer stands on the last record printed.
// - Expressions of fields, Print When conditions, groups and variables are evaluated by the
//   session's expression engine (fields, session variables and functions), with the layout's
//   report variables and _PAGENO / _PAGETOTAL as names (report_context.h). A layout that uses
//   _PAGETOTAL is run twice: once to count its pages without drawing, then for real.
// - Report variables: at the start and at each reset they take their initial value; on every
//   record they take their value expression, or add it to their calculation (count, sum,
//   average, lowest, highest, standard deviation, variance); they reset at the end of the
//   report, of each page, of each column, or of a group. Calculated fields likewise. Variables
//   not marked "release after report" stay in the session as its variables after the run.
// - Groups: a group starts whenever its expression, or that of a group outside it, changes
//   value from one record to the next; its footer prints with the record pointer on the
//   group's last record, its header on the first. Headers may start a new page (and page
//   number 1), a new column, or a new page when less than a given room is left, and may be
//   repeated at the top of each page.
// - Pages: title (on the first page, or alone on a page of its own), page header, column
//   headers, the body, column footers and page footer at the bottom; the summary after the
//   last group footer, on a new page when it asks for one (that page then has the page header
//   and footer only when the summary asks for them). A band that does not fit in what is
//   left of the page goes to the next column or page. A band that its stretching fields made
//   taller than a whole page starts where its own height fits and goes on over the next pages,
//   cut between two lines of text; any other band taller than a page is cut at the page's end.
//   Each page takes at least one line or the rest of its band, so no run loops on a page break.
// - Columns: column c starts at the left margin + c × (column width + spacing); detail and group
//   bands go down each column and then to the next, or, for layouts printed left to right
//   (labels), across the row first and then down.
// - Faults in the layout's expressions and pictures do not stop a run: each is reported once
//   per object with its position (`RunResult::problems`, and `RunOptions::problem` as it
//   happens), and the object prints empty. Errors of the table itself (xbase::Error) and of
//   the sink (a PDF that cannot be written) end the run and are thrown; the sink is finished.
//
// Memory: a run holds the layout, one rendered band and the page being drawn; pages go to the
// sink when finished, so a run over a million records stays flat (the page list sink keeps
// its pages by design). One thread; the session must not be used elsewhere during the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runner/report/layout_model.h"
#include "runner/report/page_sink.h"
#include "xbase/session/session.h"

namespace portiva::report {

struct RunOptions {
    std::string clause;  // filter clause, e.g. "FOR filiale = '001' NEXT 20"
    std::string folder;  // where picture files with relative names are ("" = current folder)
    std::string title;   // print job or document title
    // After each finished page: the page number and the records printed so far.
    std::function<void(int page, std::uint64_t records)> progress;
    std::function<void(const std::string& line)> problem;
    // Asked before each record; true ends the run after the page in progress.
    std::function<bool()> cancelled;
};

struct RunResult {
    int pages = 0;
    std::uint64_t records = 0;
    bool cancelled = false;
    std::vector<std::string> problems;
};

// Errors: xbase::Error 52 when no table is open in the current work area, 10 for a clause that
// does not parse, the table's own errors, and the sink's.
RunResult runLayout(const Layout& layout, xbase::Session& session, PageSink& sink,
                    const RunOptions& options = {});

// Reads the layout file (layout_reader.h) and runs it; pictures are found beside the layout
// unless the options name a folder.
RunResult runLayoutFile(const std::string& path, xbase::Session& session, PageSink& sink,
                        RunOptions options = {});

}  // namespace portiva::report
