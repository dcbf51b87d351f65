// A generated stock table in the shape of the merchandise database's `prolag`, for tests,
// benchmarks and the demo: record n has the article identifier n (8 digits, right-aligned), the
// supplier's article number "A-<n>", a selling price, a branch, and an EAN-13 with its check
// digit; chosen records can be marked deleted. Written through the table engine in a layout
// without memo. Header-only; used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/table/field_list.h"
#include "xbase/session/session.h"

namespace plenvo::sample {

// The EAN-13 of record n: "400" followed by n in 9 digits and the check digit.
inline std::string stockEan(int n) {
    std::string code = "400" + std::string(9 - std::to_string(n).size(), '0') + std::to_string(n);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (code[i] - '0') * (i % 2 ? 3 : 1);
    return code + char('0' + (10 - sum % 10) % 10);
}

inline std::string stockIdent(int n) {
    const std::string digits = std::to_string(n);
    return std::string(digits.size() < 8 ? 8 - digits.size() : 0, ' ') + digits;
}

// Writes `path` (replacing it) with records 1..count; `deleted` are marked as deleted.
inline void writeStockTable(const std::string& path, int count,
                            const std::vector<int>& deleted = {}) {
    xbase::PosixFileSystem fs;
    xbase::CreateOptions options;
    options.layout = xbase::Layout::Plain;
    xbase::Table::create(fs, path,
                         xbase::parseFieldList("identnr C(8), warentyp C(1), filiale C(3), "
                                               "lagermenge N(5,0), artikelnr C(18), "
                                               "vkpreis N(8,2), eancode C(13), transfer L"),
                         options, true);
    xbase::Session session;
    xbase::WorkArea& area = session.use(path, {}, xbase::Access::Exclusive);
    for (int n = 1; n <= count; ++n) {
        area.append({{"identnr", xbase::Value::character(stockIdent(n))},
                     {"filiale", xbase::Value::character(n % 2 ? "001" : "002")},
                     {"lagermenge", xbase::Value::numeric(1)},
                     {"artikelnr", xbase::Value::character("A-" + std::to_string(n))},
                     {"vkpreis", xbase::Value::numeric(n % 100 + 0.99, 2)},
                     {"eancode", xbase::Value::character(stockEan(n))}});
    }
    for (int n : deleted) {
        area.goTo(static_cast<std::uint32_t>(n));
        area.deleteRecord();
    }
}

}  // namespace plenvo::sample
