// The subcommands of the xbase tool.
//
// Each command gets its parsed arguments and an output stream, works through an `xbase`
// session and returns the exit code; failures are thrown as `xbase::Error` and reported by
// main in one line. Commands that only read open their table read-only. New subcommands
// (seek, reindex) join the table in commands.cpp.
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "terminal_text.h"

namespace xbase::tool {

struct CommandArgs {
    std::vector<std::string> positional;         // FILE first
    std::map<std::string, std::string> options;  // --name value
    std::set<std::string> flags;                 // --name
};

struct Command {
    const char* name;
    const char* usage;
    const char* summary;
    std::size_t minPositional;
    std::size_t maxPositional;      // SIZE_MAX: any
    std::set<std::string> options;  // take a value
    std::set<std::string> flags;
    int (*run)(const CommandArgs& args, const TerminalText& text, std::ostream& out);
};

const std::vector<Command>& commands();

}  // namespace xbase::tool
