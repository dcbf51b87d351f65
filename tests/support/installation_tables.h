// Sample tables of a merchandise installation, for the tests of the designer and the runner:
// the stock table `prolag`, the article master `artikel`, the branches `profil` and the product
// groups `prowar`, in the field structures the procedures read, each with its structural index
// under the tag names the procedures open them with.
//
// The rows are the constants below, so that a test can name what it expects. Stock record n
// has the identifier n (8 digits, right-aligned), the supplier's article number "A-<n>", the
// selling price n mod 100 + 0.99, branch "001" for odd n and "002" for even n, and an EAN-13
// with its check digit. Tables are written through the table engine and replace what is there.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "xbase/expr/value.h"
#include "xbase/table/table.h"

namespace samples {

struct ProductGroup {
    const char* code;         // codnr C(3)
    const char* description;  // codbez C(30)
    int number;               // numprodgrp N(4)
    double surcharge;         // kalkzuschl N(6,2)
    const char* vatCode;      // vatcode C(2)
};
inline constexpr ProductGroup kProductGroups[] = {
    {"  1", "Damenoberbekleidung", 101, 0, "1"},
    {"  5", "Herrenhosen lang und kurz", 105, 2.5, "1"},
    {" 10", "Kinderschuhe", 0, 0, "2"},
};

struct Branch {
    const char* code;         // codnr C(3)
    const char* description;  // codbez C(30)
    int number;               // filnum N(3)
    int group;                // branch_grp N(3)
};
inline constexpr Branch kBranches[] = {
    {"001", "Zentrale Nord", 1, 1},
    {"002", "Filiale Hafen", 2, 1},
    {" 12", "Filiale Markt", 12, 2},
};

struct Article {
    const char* number;       // artikelnr C(18)
    const char* supplier;     // lieferant C(3)
    const char* group;        // warengr C(3)
    const char* description;  // bezeichng C(35)
    const char* kind;         // warentyp C(1): blank single pieces, "M" quantity article
};
inline constexpr Article kArticles[] = {
    {"A-1", "L01", "  1", "Bluse Seide", " "},
    {"A-2", "L01", "  5", "Chino Baumwolle", "M"},
    {"A-2", "L02", "  5", "Chino Baumwolle Slim", "M"},
    {"A-3", "L02", " 10", "Lauflernschuh", " "},
};

// Any table: created at path with the fields ("codnr C(3), codbez C(30)"), the rows appended,
// then the tags (name, key expression) created in its structural index.
using Row = std::vector<std::pair<std::string, xbase::Value>>;
void writeTable(const std::string& path, const char* fields, const std::vector<Row>& rows,
                const std::vector<std::pair<const char*, const char*>>& tags,
                xbase::Layout layout = xbase::Layout::Vfp);

// The identifier and EAN-13 of stock record n ("400", n in 9 digits, check digit).
std::string stockIdent(int n);
std::string stockEan(int n);

// `prolag` with records 1..count (`deleted` marked deleted); without an index unless asked.
void writeStockTable(const std::string& path, int count, const std::vector<int>& deleted = {},
                     bool withIndex = false);
// `artikel` with tags ARTIKELNR, LART, WART, LWART.
void writeArticleTable(const std::string& path);
// `profil` with tags codnr and filnum.
void writeBranchTable(const std::string& path);
// `prowar` with tag codnr.
void writeProductGroupTable(const std::string& path);

// All four in the folder dataDir (which must exist), as prolag.dbf, artikel.dbf, profil.dbf and
// prowar.dbf, the stock table with stockCount records and its tag identnr.
void writeInstallationTables(const std::string& dataDir, int stockCount = 10);

}  // namespace samples
