// Evaluating a parsed expression on the common paths allocates nothing once its values have
// seen their first record. Counted by replacing the global allocation functions in this test
// program; only the difference across the evaluation loop is looked at.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "xbase/expr/expr_compiled.h"
#include "xbase/functions/functions.h"

namespace {
std::atomic<long> gAllocations{0};
}

// The replaced operators below pair malloc with free; GCC 12 cannot see that once it inlines
// them into gtest's code and warns about a mismatch that is not there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace xbase {
namespace {

long allocationsDuring(const Expression& e, SimpleContext& ctx, int rounds) {
    e.evaluate(ctx);  // first evaluation sizes the buffers
    const long before = gAllocations.load();
    for (int i = 0; i < rounds; ++i)
        e.evaluate(ctx);
    return gAllocations.load() - before;
}

TEST(ExprAllocation, CommonPathsAllocateNothingPerEvaluation) {
    SimpleContext ctx;
    ctx.setField("bestand", "menge", Value::numeric(150));
    ctx.setField("bestand", "filiale", Value::character(" 15 and a longer text past SSO"));
    ctx.setField("bestand", "preis", Value::numeric(12.5, 2));
    const char* texts[] = {
        "menge > 100 AND filiale >= \" 10\" AND filiale <= \" 20\"",
        "menge * preis / 2 + 1 - preis ^ 2",
        "filiale = ' 15' OR filiale == 'x'",
        "IIF(menge > 100, preis, -preis) >= 0",
        "BETWEEN(menge, 100, 200) AND INLIST(filiale, ' 15', ' 16')",
        "SUBSTR(filiale, 1, 3) = ' 15'",
    };
    for (const char* text : texts) {
        const Expression e = Expression::parse(text);
        EXPECT_EQ(allocationsDuring(e, ctx, 100), 0) << text;
    }
}

}  // namespace
}  // namespace xbase
