// Whether two article numbers belong to one article family.
//
// `SameArtGrp(a, b, n)`: n outside 1 … 18 counts as 1. Both numbers are trimmed and upper-cased;
// equal numbers are one family, numbers that differ in their first n characters are not. Else
// the last "-" and the last "/" of each number count as a separator when they stand at the same
// position in both and not in position 1; of two counting separators the later one is used.
// The numbers are one family when they agree up to and including it. Stateless.
#pragma once

#include <string_view>

namespace portiva {

bool SameArtGrp(std::string_view a, std::string_view b, int minimumCommon = 1);

}  // namespace portiva
