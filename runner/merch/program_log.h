// The per-program log of the procedures.
//
// `WriteLog` appends one line to the log of the running program in the log directory: the
// current date and time in the process's date-time format, ":", two blanks, the text, CR LF.
// The file is named after the program's main file without path and extension, in capitals,
// with ".LOG" (`PORTIVA.LOG` for the runner); without a program name the process value
// `_taldor` ("POS") names it. Each line is one write on a descriptor opened for appending, so
// that lines of two processes never interleave. Failures to write are ignored, as the
// callers expect: a log must never stop a booking.
#pragma once

#include <string>
#include <string_view>

namespace portiva {

class RunnerContext;

// The log file's path for the running program.
std::string programLogPath(RunnerContext& ctx);

void WriteLog(RunnerContext& ctx, std::string_view text);

}  // namespace portiva
