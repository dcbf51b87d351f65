/*
 * Keeps parsed expressions by their text in a list ordered by last use, newest first; a miss on a
 * full cache drops the entry at the end.
 */
#include "xbase/expr/expr_cache.h"

namespace xbase {

const Expression& ExpressionCache::get(std::string_view text) {
    auto found = index_.find(text);
    if (found != index_.end()) {
        // Relinks the entry without moving it, so the iterator in `index_` and references handed
        // out earlier stay valid.
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->expression;
    }
    Expression parsed = Expression::parse(text);  // throws before anything changes
    if (entries_.size() >= capacity_) {
        index_.erase(entries_.back().text);
        entries_.pop_back();
    }
    entries_.push_front(Entry{std::string(text), std::move(parsed)});
    index_.emplace(entries_.front().text, entries_.begin());
    return entries_.front().expression;
}

void ExpressionCache::clear() {
    index_.clear();
    entries_.clear();
}

}  // namespace xbase
