/*
 * Builds small DBF tables with fixed contents by way of the table engine. The table-specific
 * writers turn the constants of the header, or a running number for the stock, into rows of field
 * name and value, and hand them to one common routine that creates the file, appends the rows and
 * then creates the tags. Rows name only the fields they fill. Marking stock records deleted needs
 * a second session once that routine has returned.
 */
#include "tests/support/installation_tables.h"

#include <cstdint>
#include <utility>

#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"
#include "xbase/table/field_list.h"

namespace samples {
namespace {

using Values = std::vector<std::pair<std::string, xbase::Value>>;

xbase::Value text(const char* s) {
    return xbase::Value::character(s);
}

// The decimals default to 0 for whole-number fields; prices and surcharges pass 2 to match their
// N(8,2) and N(6,2) fields.
xbase::Value number(double n, int decimals = 0) {
    return xbase::Value::numeric(n, decimals);
}

}  // namespace

// Field names in the rows and key expressions in the tags must fit the `fields` string, the sole
// source of the structure.
void writeTable(const std::string& path, const char* fields, const std::vector<Row>& rows,
                const std::vector<std::pair<const char*, const char*>>& tags,
                xbase::Layout layout) {
    xbase::PosixFileSystem fs;
    xbase::CreateOptions options;
    options.layout = layout;
    xbase::Table::create(fs, path, xbase::parseFieldList(fields), options, true);
    xbase::Session session;
    xbase::WorkArea& area = session.use(path, {}, xbase::Access::Exclusive);
    // Rows go in before the tags, so a tag is created over the complete table.
    for (const Row& row : rows)
        area.append(row);
    for (const auto& [name, key] : tags)
        area.indexes().createTag({name, key, {}, false, false, false});
}

// Example: 42 becomes six blanks and "42". A number of 8 or more digits gets no padding; the test
// keeps the unsigned subtraction from wrapping.
std::string stockIdent(int n) {
    const std::string digits = std::to_string(n);
    return std::string(digits.size() < 8 ? 8 - digits.size() : 0, ' ') + digits;
}

// n must lie in 0..999999999, because the zero padding is 9 minus its digit count. Example: 1
// gives "400000000001", whose weighted sum is 4 + 1 * 3 = 7, so the check digit is 3.
std::string stockEan(int n) {
    std::string code = "400" + std::string(9 - std::to_string(n).size(), '0') + std::to_string(n);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (code[i] - '0') * (i % 2 ? 3 : 1);
    // The outer modulo turns a 10 into 0: for n = 2 the sum is 4 + 2 * 3 = 10, and the check digit
    // is 0.
    return code + char('0' + (10 - sum % 10) % 10);
}

void writeStockTable(const std::string& path, int count, const std::vector<int>& deleted,
                     bool withIndex) {
    std::vector<Values> rows;
    const std::int32_t received = xbase::julianDayFromCivil(2024, 3, 1);
    const auto groups = std::size(kProductGroups);
    // Counting starts at 1 and rows are appended in this order, so n is also the record number,
    // which the deletion below relies on.
    for (int n = 1; n <= count; ++n) {
        // The groups rotate starting with the second: record 1 gets "  5", record 2 " 10", record
        // 3 "  1".
        const ProductGroup& group = kProductGroups[static_cast<std::size_t>(n) % groups];
        // The date moves on a day per record, so record 1 has 2 March 2024. The purchase price is
        // half of n mod 100: record 150 gets 25.00.
        rows.push_back({{"identnr", xbase::Value::character(stockIdent(n))},
                        {"filiale", text(n % 2 ? "001" : "002")},
                        {"lagermenge", number(1)},
                        {"eingang", xbase::Value::date(received + n)},
                        {"lieferant", text(n % 2 ? "L01" : "L02")},
                        {"warengr", text(group.code)},
                        {"artikelnr", xbase::Value::character("A-" + std::to_string(n))},
                        {"ekpreis", number(n % 100 * 0.5, 2)},
                        {"vkpreis", number(n % 100 + 0.99, 2)},
                        {"eancode", xbase::Value::character(stockEan(n))}});
    }
    std::vector<std::pair<const char*, const char*>> tags;
    if (withIndex) tags.emplace_back("identnr", "identnr");
    writeTable(path,
               "identnr C(8), warentyp C(1), filiale C(3), lagermenge N(5,0), eingang D, "
               "lsrefnum N(8,0), lieferant C(3), warengr C(3), kollektion C(2), farbe C(3), "
               "groesse C(9), artikelnr C(18), ekpreis N(8,2), vkpreis N(8,2), "
               "redvkpreis N(8,2), eancode C(13), status C(1), transfer L",
               rows, tags, xbase::Layout::Plain);
    // The session inside writeTable has ended by now, so the table can be opened exclusively again
    // here.
    if (deleted.empty()) return;
    xbase::Session session;
    xbase::WorkArea& area = session.use(path, {}, xbase::Access::Exclusive);
    // These are record numbers and must lie in 1..count.
    for (int n : deleted) {
        area.goTo(static_cast<std::uint32_t>(n));
        area.deleteRecord();
    }
}

// Article number A-2 occurs under two suppliers, so its key repeats in ARTIKELNR, while LART and
// LWART, which begin with the supplier, tell the two rows apart.
void writeArticleTable(const std::string& path) {
    std::vector<Values> rows;
    for (const Article& a : kArticles)
        rows.push_back({{"artikelnr", text(a.number)},
                        {"warentyp", text(a.kind)},
                        {"lieferant", text(a.supplier)},
                        {"warengr", text(a.group)},
                        {"bezeichng", text(a.description)},
                        {"created", xbase::Value::date(xbase::julianDayFromCivil(2024, 1, 15))}});
    writeTable(path,
               "artikelnr C(18), warentyp C(1), lieferant C(3), warengr C(3), farbe C(3), "
               "grschl C(2), eancode C(13), bezeichng C(35), mehrfach L, nosart L, created D, "
               "transfer L",
               rows,
               {{"ARTIKELNR", "artikelnr"},
                {"LART", "lieferant + artikelnr"},
                {"WART", "warengr + artikelnr"},
                {"LWART", "lieferant + warengr + artikelnr"}});
}

void writeBranchTable(const std::string& path) {
    std::vector<Values> rows;
    for (const Branch& b : kBranches)
        rows.push_back({{"codnr", text(b.code)},
                        {"codbez", text(b.description)},
                        {"filnum", number(b.number)},
                        {"branch_grp", number(b.group)}});
    writeTable(path, "codnr C(3), codbez C(30), filnum N(3,0), branch_grp N(3,0)", rows,
               {{"codnr", "codnr"}, {"filnum", "filnum"}});
}

// Stock records take their warengr from the same constants, so each of their groups has a row
// here.
void writeProductGroupTable(const std::string& path) {
    std::vector<Values> rows;
    for (const ProductGroup& g : kProductGroups)
        rows.push_back({{"codnr", text(g.code)},
                        {"codbez", text(g.description)},
                        {"numprodgrp", number(g.number)},
                        {"kalkzuschl", number(g.surcharge, 2)},
                        {"vatcode", text(g.vatCode)}});
    writeTable(path, "codnr C(3), codbez C(30), numprodgrp N(4,0), kalkzuschl N(6,2), vatcode C(2)",
               rows, {{"codnr", "codnr"}});
}

void writeInstallationTables(const std::string& dataDir, int stockCount) {
    // An empty folder stays empty, which keeps the names relative to the current directory instead
    // of the root. "/data" and "/data/" both give "/data/prolag.dbf".
    const std::string dir = dataDir.empty() || dataDir.back() == '/' ? dataDir : dataDir + "/";
    writeStockTable(dir + "prolag.dbf", stockCount, {}, true);
    writeArticleTable(dir + "artikel.dbf");
    writeBranchTable(dir + "profil.dbf");
    writeProductGroupTable(dir + "prowar.dbf");
}

}  // namespace samples
