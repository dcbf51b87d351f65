// Public header of the table engine.
//
// The text form of a field list, as the `xbase` tool and tests write it:
//   "identnr C(8), menge N(5,0), eingang D, preis N(8,2), notiz M, ok L, stamp T null"
// Each entry is a name, a type letter, an optional (length[,decimals]) and the optional words
// `null` (nullable) and `binary`. Types with a fixed length need none. Stateless.
#pragma once

#include <string_view>
#include <vector>

#include "xbase/table/table.h"

namespace xbase {

// Throws error 10 with the entry that is wrong.
std::vector<FieldSpec> parseFieldList(std::string_view text);

}  // namespace xbase
