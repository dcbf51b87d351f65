/*
 * Fills the code and description arrays from a table and answers searches from memory. SetValues
 * does the load: it resets the arrays, opens the table in the private session and asks the virtual
 * loadOrder, rowOf and resetExtra for what differs between tables. A new tabname or cfilter
 * changes the rows when SetValues runs again, not before.
 */
#include "runner/merch/code_arrays.h"

#include <algorithm>

#include "runner/core/runner_context.h"
#include "runner/core/table_catalog.h"
#include "runner/util/byte_text.h"
#include "xbase/base/codepage.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/expr/expr_format.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {
namespace {

// The code as the searches compare it: upper-cased, trailing blanks aside.
std::string searchKey(std::string_view code) {
    return upper(rtrim(code));
}

bool hasTag(xbase::WorkArea& area, std::string_view name) {
    const xbase::CdxIndex* index = area.indexes().index();
    if (!index) return false;
    for (const auto& tag : index->tags())
        if (searchKey(tag->name()) == searchKey(name)) return true;
    return false;
}

}  // namespace

ArrayDat::ArrayDat(RunnerContext& ctx, std::string table)
    : tabname(std::move(table)),
      ctx_(ctx),
      session_(std::make_unique<xbase::Session>(nullptr, &ctx.functions())) {
    session_->settings() = ctx.session().settings();
    // While the base is being built, virtual calls reach ArrayDat's own hooks. The subclasses pass
    // no table, so this call just resets, and they load again in their own constructors.
    SetValues();
}

ArrayDat::~ArrayDat() = default;

std::string ArrayDat::loadOrder(xbase::WorkArea& area) const {
    const std::string name = searchKey(tabname);
    const bool branches = name == "PROFIL" || name == "BRANCHES" || name == "FILLIST";
    if (branches && hasTag(area, "filnum")) return "filnum";
    return hasTag(area, "codnr") ? "codnr" : std::string();
}

ArrayDat::Row ArrayDat::rowOf(xbase::WorkArea& area) {
    return {area.value("codnr").text(), area.value("codbez").text()};
}

void ArrayDat::SetValues() {
    // The reset comes before the early returns, so after one of them both arrays hold one empty
    // row while elecnt is 0.
    codarr.assign(1, Row{});
    bezarr.assign(1, Row{});
    resetExtra();
    elecnt = 0;
    if (trim(tabname).empty()) return;
    TableCatalog catalog(*session_, ctx_.globals());
    // After a load with stayopen the table may still be open in the private session; it is then
    // used again.
    xbase::WorkArea* area = session_->area(TableCatalog::aliasOf(tabname));
    try {
        if (!area) area = &catalog.open(tabname, TableOpen::lookup({}));
        area->indexes().setOrder(loadOrder(*area));
    } catch (const xbase::Error&) {
        return;  // a table that cannot be opened loads nothing, as the selection lists expect
    }
    const std::string filter = trim(cfilter).empty() ? ".T." : cfilter;
    const xbase::Expression condition = xbase::Expression::parse(filter);
    // With addfree the empty row left by the reset stays as the free row.
    if (!addfree) codarr.clear(), bezarr.clear();
    session_->select(area->number());
    for (area->goTop(); !area->eof(); area->skip()) {
        const xbase::Value& keep = condition.evaluate(*session_);
        // A filter result that is not a logical value drops the record, just as false does.
        if (!keep.isLogical() || !keep.logical()) continue;
        Row row = rowOf(*area);
        // bezarr copies from the row first, because the next push moves its texts away.
        bezarr.push_back({row.second, row.first});
        codarr.push_back(std::move(row));
    }
    // When no record is kept, one empty row is put back, so elecnt is 1 here and not 0.
    if (codarr.empty()) codarr.assign(1, Row{}), bezarr.assign(1, Row{});
    // The sort goes by byte value and keeps rows with equal descriptions in load order; the empty
    // free row comes to the front.
    std::stable_sort(bezarr.begin(), bezarr.end(),
                     [](const Row& a, const Row& b) { return a.first < b.first; });
    elecnt = static_cast<int>(codarr.size());
    if (!stayopen) session_->close(area->alias());
}

// The first match wins when codes repeat. With addfree an empty code finds the free row, so CodBez
// gives its empty description and not cunknown.
int ArrayDat::CodIdx(std::string_view code) const {
    const std::string wanted = searchKey(code);
    for (std::size_t i = 0; i < codarr.size(); ++i)
        if (searchKey(codarr[i].first) == wanted) return static_cast<int>(i) + 1;
    return 0;
}

bool ArrayDat::CodeExists(std::string_view code) const {
    return CodIdx(code) != 0;
}

std::string ArrayDat::CodBez(std::string_view code) const {
    const int row = CodIdx(code);
    return row ? codarr[static_cast<std::size_t>(row) - 1].second : cunknown;
}

std::string ArrayDat::Only1Code() const {
    const bool one = codarr.size() == 1;
    const bool freeAndOne = codarr.size() == 2 && addfree && codarr.front().first.empty();
    return one || freeAndOne ? codarr.back().first : std::string();
}

cDatGro::cDatGro(RunnerContext& ctx) : ArrayDat(ctx) {
    // The base constructor has finished, so the SetValues call below reaches this class's
    // overrides and valarr exists.
    tabname = "progrsch";
    SetValues();
}

std::string cDatGro::loadOrder(xbase::WorkArea& area) const {
    return hasTag(area, "grschl") ? "grschl" : std::string();
}

ArrayDat::Row cDatGro::rowOf(xbase::WorkArea& area) {
    std::array<std::string, 15> values;
    std::string sizes;
    for (int i = 0; i < 15; ++i) {
        values[static_cast<std::size_t>(i)] = area.value("gr" + std::to_string(i + 1)).text();
        const std::string& v = values[static_cast<std::size_t>(i)];
        const std::string text = trim(v.size() > 4 ? std::string_view(v).substr(4) : "");
        if (!text.empty()) sizes += (sizes.empty() ? "" : ", ") + text;
    }
    // SetValues calls rowOf once for each kept record, which keeps valarr in step with codarr.
    // Another call would shift the positions that GrBez relies on.
    valarr.push_back(values);
    const std::string description = area.value("codbez").text();
    return {area.value("grschl").text(), trim(description).empty() ? sizes : description};
}

std::string cDatGro::GrBez(std::string_view code, int position) const {
    const int row = CodIdx(code);
    if (row == 0 || position < 1 || position > 15) return {};
    // The free row has no entry in valarr: with addfree, row 3 is index 1. Row 1 wraps round to a
    // huge index, which the size test below catches. addfree must still be as it was at the last
    // load.
    const std::size_t index = static_cast<std::size_t>(row) - 1 - (addfree ? 1 : 0);
    if (index >= valarr.size()) return {};
    const std::string& v = valarr[index][static_cast<std::size_t>(position) - 1];
    return v.size() > 4 ? v.substr(4, 5) : std::string();
}

PersArrDat::PersArrDat(RunnerContext& ctx) : ArrayDat(ctx) {
    tabname = "propers";
    SetValues();
}

std::string PersArrDat::loadOrder(xbase::WorkArea& area) const {
    return hasTag(area, "pnr") ? "pnr" : std::string();
}

ArrayDat::Row PersArrDat::rowOf(xbase::WorkArea& area) {
    const xbase::Value n = area.value("pnr");
    return {n.isNumber() ? xbase::fixedText(n.asDouble(), 0) : n.text(),
            area.value("pname").text()};
}

}  // namespace portiva
