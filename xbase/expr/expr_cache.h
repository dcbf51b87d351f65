// Public header of the table engine.
//
// A cache of parsed expressions by text, for callers that are handed the same expression
// texts again and again (a label's fields per record, a tool's command line, a report).
//
// `get` parses a text the first time and returns the same `Expression` afterwards. The cache
// keeps at most `capacity` texts and drops the one used least recently when full. A text
// that fails to parse is not kept: each `get` of it throws the syntax error again.
// References returned stay valid until that text is dropped, so use them before the next
// `get` of a different text when the cache may be full. Owned by one context object and used
// by one thread at a time.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "xbase/expr/expr_compiled.h"

namespace xbase {

class ExpressionCache {
  public:
    explicit ExpressionCache(std::size_t capacity = 256) : capacity_(capacity ? capacity : 1) {}

    const Expression& get(std::string_view text);
    std::size_t size() const noexcept { return entries_.size(); }
    void clear();

  private:
    struct Entry {
        std::string text;
        Expression expression;
    };
    std::size_t capacity_;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

}  // namespace xbase
