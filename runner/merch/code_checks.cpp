/*
 * Answers questions about code tables by searching or walking work areas, and finds size values in
 * an array in memory. codexists and KollBestMatch use the table through UsedTable, which tells
 * them whether they opened it themselves, while Only1Code needs it open already. An area that was
 * open before gets a KeptPosition, because the search moves its record pointer. KollBestMatch
 * leaves the choice among several collections to bestIn.
 */
#include "runner/merch/code_checks.h"

#include <array>

#include "runner/core/runner_context.h"
#include "runner/core/used_table.h"
#include "runner/merch/kept_position.h"
#include "runner/util/byte_text.h"
#include "xbase/base/codepage.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {
namespace {

using xbase::Value;

// A number does not count as empty, so the code 0 is searched for like any other.
bool emptyCode(const Value& v) {
    return v.isNull() || (v.isCharacter() && trim(v.text()).empty());
}

bool withdrawn(xbase::WorkArea& a) {
    // The structure is asked first because not every table has this field.
    return a.structure().find("dontuse") && a.value("dontuse").logical();
}

// The tag and the comparison codexists uses without an index name; nothing for another key.
std::optional<std::pair<std::string, bool>> firstTagSearch(xbase::WorkArea& area) {
    const xbase::CdxIndex* index = area.indexes().index();
    if (!index || index->tags().empty()) return std::nullopt;
    const xbase::CdxTag& tag = *index->tags().front();
    // The whole key expression is compared, so a compound key that merely begins with CODNR gives
    // nothing.
    const std::string key = upper(trim(tag.header().keyExpression));
    for (const char* whole : {"CODNR", "BANKNR", "PNR", "PRCOD"})
        if (key == whole) return std::make_pair(tag.name(), true);
    for (const char* byMode : {"KASSENR", "GRSCHL"})
        if (key == byMode) return std::make_pair(tag.name(), false);
    return std::nullopt;
}

// Both ends of each range belong to it.
struct Window {
    int startFrom, startTo, endFrom, endTo;  // days relative to today
};

struct Period {
    JulianDay start, end;
    std::string code;
};

std::optional<Period> collectionOf(xbase::WorkArea& a) {
    if (withdrawn(a)) return std::nullopt;
    const std::string code = a.value("codnr").text();
    if (trim(code).empty()) return std::nullopt;
    const Value start = a.value("kollanfang"), end = a.value("kollende");
    return Period{start.julianDay(), end.julianDay(), code};
}

std::string bestIn(xbase::WorkArea& a, JulianDay today, const Window& w) {
    // The search starts with a very wide period and an empty code; that code is returned when no
    // record fits.
    Period candidate{
        xbase::julianDayFromCivil(1980, 1, 1), xbase::julianDayFromCivil(2079, 12, 31), {}};
    for (a.goTop(); !a.eof(); a.skip()) {
        const auto p = collectionOf(a);
        if (!p || p->end <= p->start) continue;
        if (p->start < today + w.startFrom || p->start > today + w.startTo) continue;
        if (p->end < today + w.endFrom || p->end > today + w.endTo) continue;
        // A period that overlaps the candidate without lying inside it is passed over: with −100
        // to 200 as candidate, −50 to 100 replaces it and −50 to 250 does not. Of equal periods
        // the later record wins.
        if (p->start >= candidate.start && p->end <= candidate.end) candidate = *p;
    }
    return candidate.code;
}

}  // namespace

bool codexists(RunnerContext& ctx, const Value& table, const Value& code,
               const std::optional<std::string>& index) {
    if (!table.isCharacter() || trim(table.text()).empty() || emptyCode(code)) return false;
    TableCatalog catalog(ctx.session(), ctx.globals());
    UsedTable used(catalog, trim(table.text()), TableOpen::lookup({}));
    xbase::WorkArea& area = used.area();
    std::optional<KeptPosition> kept;
    // Just a table that was open before has a position to keep. Declared after `used`, `kept` is
    // destroyed before it.
    if (!used.openedHere()) kept.emplace(area);
    if (index && !trim(*index).empty())
        return area.indexes().seek(code, code.isCharacter(), false, trim(*index));
    const auto search = firstTagSearch(area);
    if (!search) return false;
    // KASSENR and GRSCHL follow the evaluation settings; the other accepted keys force the exact
    // comparison.
    const bool exact = search->second || ctx.evalSettings().exact;
    return area.indexes().seek(code, exact, false, search->first);
}

std::string Only1Code(RunnerContext& ctx, std::string_view table) {
    xbase::WorkArea* area = ctx.session().area(table);
    if (!area) return {};
    const char* field = upper(std::string(table)) == "PROGRSCH" ? "grschl" : "codnr";
    if (!area->structure().find(field)) return {};
    const KeptPosition kept(*area);
    // Smallest and largest are equal exactly when every usable record has the same code, so
    // repeated codes still count as one and the record order does not matter.
    std::optional<std::string> lowest, highest;
    for (area->goTop(); !area->eof(); area->skip()) {
        const std::string code = area->value(field).text();
        if (trim(code).empty() || withdrawn(*area)) continue;
        if (!lowest || code < *lowest) lowest = code;
        if (!highest || code > *highest) highest = code;
    }
    // Two unset values are equal as well, hence the second test before the code is read.
    return lowest == highest && lowest ? *lowest : std::string();
}

std::string KollBestMatch(RunnerContext& ctx, JulianDay today) {
    TableCatalog catalog(ctx.session(), ctx.globals());
    UsedTable used(catalog, "prokoll", TableOpen::lookup("codnr"));
    xbase::WorkArea& a = used.area();
    std::optional<KeptPosition> kept;
    if (!used.openedHere()) kept.emplace(a);
    std::optional<std::string> lowest, highest;
    for (a.goTop(); !a.eof(); a.skip()) {
        const auto p = collectionOf(a);
        if (!p) continue;
        if (!lowest || p->code < *lowest) lowest = p->code;
        if (!highest || p->code > *highest) highest = p->code;
    }
    // This also covers a table without a usable collection, where both are unset and the result is
    // empty.
    if (lowest == highest) return lowest.value_or(std::string());
    std::string best = bestIn(a, today, {-300, 62, 0, 365});
    // These windows are wider at every end and let in a collection that ended up to 31 days ago;
    // they are tried when the narrower ones found nothing.
    if (best.empty()) best = bestIn(a, today, {-365, 120, -31, 730});
    return best;
}

std::string FindSize(const RunnerContext& ctx, std::string_view sizeText,
                     const std::optional<std::string>& fallback) {
    const auto& sizes = ctx.globals().sizeArray;
    // Here the result is empty even when a fallback was given.
    if (sizeText.empty() || sizes.empty()) return {};
    std::string wanted = upper(std::string(sizeText.substr(0, 5)));
    // Both sides are filled to five characters, so "XL" matches a stored "XL" with trailing
    // blanks. The value itself is returned in its stored case.
    wanted.resize(5, ' ');
    for (const auto& row : sizes) {
        for (const std::string& value : row) {
            std::string text = value.size() > 4 ? upper(value.substr(4, 5)) : std::string();
            text.resize(5, ' ');
            if (text == wanted) return value;
        }
    }
    return fallback.value_or(std::string());
}

std::string grfunc(std::string_view sizeValue) {
    return sizeValue.size() > 4 ? std::string(sizeValue.substr(4, 5)) : std::string();
}

}  // namespace portiva
