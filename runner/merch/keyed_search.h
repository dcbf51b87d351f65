// Searches that the procedures define over a whole table in record order, answered through an
// index when the installation's table has one on the searched key.
//
// The stock entries of an article and the delivery note of a supplier's date are "the first
// matching record in table order". A stock table of a million records read whole for every
// quantity booking is what the shops cannot afford, yet the installation's stock table need not
// carry an index on the article. So a search names the key expressions that would serve it;
// when the table's structural index has a usable tag on one of them (key expression equal
// without regard to case and blanks, no FOR condition), only the records under the key are
// tested, otherwise every record is. The answer is the same either way: the undeleted records
// that match, in record order. The area's order is put back; its record pointer is not.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/session/work_area.h"

namespace portiva {

struct KeyedSearch {
    std::string_view keyExpression;  // the tag's key expression, e.g. "lieferant+dtos(lsdatum)"
    std::string key;                 // the whole key of the records searched for
};

using RecordTest = std::function<bool(xbase::WorkArea&)>;

// The matching records in record order, at most `limit` of them.
std::vector<std::uint32_t> matchingRecords(xbase::WorkArea& area,
                                           const std::vector<KeyedSearch>& ways,
                                           const RecordTest& matches, std::size_t limit = SIZE_MAX);

// The name of the usable tag of the area's structural index on expression, if there is one.
std::optional<std::string> tagOnKey(xbase::WorkArea& area, std::string_view expression);

}  // namespace portiva
