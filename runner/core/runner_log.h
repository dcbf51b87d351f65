// The runner's log file PORTIVA.LOG in `logdir`, and its start and end lines.
//
// A line is appended with one write on a descriptor opened with O_APPEND, ended by CR LF, so
// that lines of processes that append at the same time never mix. Appending never fails
// loudly: a log that cannot be written is ignored (the result says so for tests).
#pragma once

#include <string>

#include "runner/core/runner_globals.h"
#include "runner/util/calendar.h"
#include "xbase/expr/eval_context.h"

namespace portiva {

// True when the whole line (plus CR LF) was written.
bool appendLogLine(const std::string& path, const std::string& line);

// `logdir` + "PORTIVA.LOG", an existing file spelt in any case.
std::string runnerLogPath(const RunnerGlobals& globals);

// The network identification: computer name, " # ", user name, and " / " + CLIENTNAME when
// that is set and not empty.
std::string networkIdentification(const std::string& hostName, const std::string& userName,
                                  const std::string& clientName);
// The same from the running system (host name, login name, environment).
std::string networkIdentification();

// "dd.mm.yyyy hh:mm:ss: WORD Start (ID)" and "dd.mm.yyyy hh:mm:ss: WORD End ".
std::string startLine(DateTimeMs now, xbase::DateFormat format, const std::string& word,
                      const std::string& identification);
std::string endLine(DateTimeMs now, xbase::DateFormat format, const std::string& word);

}  // namespace portiva
