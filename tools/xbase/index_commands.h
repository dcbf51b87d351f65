// The index subcommands of the xbase tool: index, tags, seek, reindex, check.
//
// They work on the structural index of FILE through a work area, like the other commands;
// `index` and `reindex` open the table exclusively, the others read only. `withIndexCommands`
// adds them to the tool's command table.
#pragma once

#include <vector>

#include "commands.h"

namespace xbase::tool {

std::vector<Command> withIndexCommands(std::vector<Command> commands);

}  // namespace xbase::tool
