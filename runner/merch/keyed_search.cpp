// Keyed searches with a whole-table fallback (keyed_search.h).
#include "runner/merch/keyed_search.h"

#include <algorithm>
#include <cctype>

#include "xbase/cdx/cdx_index.h"
#include "xbase/cdx/cdx_tag.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {

using xbase::WorkArea;

namespace {

// "Lieferant + dtos(LsDatum)" and "lieferant+dtos(lsdatum)" both become "LIEFERANT+DTOS(LSDATUM)".
std::string normalized(std::string_view expression) {
    std::string out;
    for (char c : expression)
        if (c != ' ' && c != '\t')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Puts the area's order back however the search ends.
class OrderKept {
  public:
    explicit OrderKept(WorkArea& a) : area_(a), order_(a.indexes().orderName()) {}
    // Also runs when a record test throws. The area must outlive this object.
    ~OrderKept() { area_.indexes().setOrder(order_); }
    OrderKept(const OrderKept&) = delete;
    OrderKept& operator=(const OrderKept&) = delete;

  private:
    WorkArea& area_;
    std::string order_;
};

void underKey(WorkArea& a, const std::string& tag, const std::string& key,
              const RecordTest& matches, std::vector<std::uint32_t>& out) {
    a.indexes().setOrder(tag);
    if (!a.indexes().seek(xbase::Value::character(key), true, false)) return;
    xbase::CdxOrder& order = *a.indexes().order();
    // Equal keys lie together in the index, so the walk ends at the first key that differs.
    for (; !a.eof() && order.currentMatchesSeek(); a.skip())
        if (!a.deleted() && matches(a)) out.push_back(a.recno());
    // The index need not deliver record order, so the hits are sorted. For the same reason the
    // limit is applied only afterwards by the caller: the first hits under the key need not be the
    // first in the table.
    std::sort(out.begin(), out.end());
}

void wholeTable(WorkArea& a, const RecordTest& matches, std::size_t limit,
                std::vector<std::uint32_t>& out) {
    // Without an order the walk follows record numbers, so the hits need no sorting and the loop
    // can stop at the limit.
    a.indexes().setOrder("");
    for (a.goTop(); !a.eof() && out.size() < limit; a.skip())
        if (!a.deleted() && matches(a)) out.push_back(a.recno());
}

}  // namespace

std::optional<std::string> tagOnKey(WorkArea& area, std::string_view expression) {
    xbase::CdxIndex* index = area.indexes().index();
    if (!index) return std::nullopt;
    const std::string wanted = normalized(expression);
    // A tag with a FOR condition leaves records out of the index, and a search through it could
    // miss matches.
    for (const auto& tag : index->tags())
        if (tag->unusable().empty() && tag->header().forExpression.empty() &&
            normalized(tag->header().keyExpression) == wanted)
            return tag->name();
    return std::nullopt;
}

std::vector<std::uint32_t> matchingRecords(WorkArea& area, const std::vector<KeyedSearch>& ways,
                                           const RecordTest& matches, std::size_t limit) {
    OrderKept kept(area);
    std::vector<std::uint32_t> out;
    // The first way that has a tag decides. If nothing lies under its key the result is empty, and
    // neither the other ways nor the whole table are tried.
    for (const KeyedSearch& way : ways)
        if (const auto tag = tagOnKey(area, way.keyExpression)) {
            underKey(area, *tag, way.key, matches, out);
            if (out.size() > limit) out.resize(limit);
            return out;
        }
    wholeTable(area, matches, limit, out);  // stops at the limit itself
    return out;
}

}  // namespace portiva
