// Evaluation of a parsed filter against records, the inner loop of a filtered scan.
//
// Two contexts: `SimpleContext` (field values already decoded), and a record context that
// decodes the fields from a record's bytes on every read, as the table layer does (a
// character field is copied, a numeric field is read from its digits). Both bind names to
// field indexes on the first lookup.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/functions/functions.h"

namespace {

using namespace xbase;

// The filiale bounds are compared as text. This gives numeric order only because the values are
// right-aligned to three characters, as in \"  7\" before \" 10\".
constexpr const char* kFilter = "menge > 100 AND filiale >= \" 10\" AND filiale <= \" 20\"";

// Records of the shape: filiale C(3), menge N(8,0), identnr C(8).
struct RecordLayout {
    // Each field starts where the one before it ends: 0 + 3 = 3, 3 + 8 = 11, 11 + 8 = 19. A
    // changed width must be carried through the later offsets, kSize and the format in
    // makeRecords.
    static constexpr std::size_t kFiliale = 0, kFilialeLen = 3;
    static constexpr std::size_t kMenge = 3, kMengeLen = 8;
    static constexpr std::size_t kIdent = 11, kIdentLen = 8;
    static constexpr std::size_t kSize = 19;
};

// Record 1 reads \"  7\", \"      37\", \"       1\" without separators. filiale runs from 0 to 39
// and menge from 0 to 249, so the filter accepts some records and rejects others.
std::vector<std::string> makeRecords(std::size_t n) {
    std::vector<std::string> records;
    records.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        char buf[RecordLayout::kSize + 1];
        std::snprintf(buf, sizeof buf, "%3zu%8zu%8zu", (i * 7) % 40, (i * 37) % 250, i);
        records.emplace_back(buf, RecordLayout::kSize);
    }
    return records;
}

// Holds only a pointer to the current record. setRecord must come before the first evaluation, and
// the string must stay alive and in place while it is being read.
class RecordContext : public EvalContext {
  public:
    explicit RecordContext(const FunctionRegistry& registry) : registry_(registry) {}

    void setRecord(const std::string* record) { record_ = record; }

    void resolveName(const NameRef& ref, Value& out) override {
        NameBinding& b = ref.binding;
        // The binding is stored in the parsed expression itself. The names are compared only on
        // the first lookup from this context; after that the slot alone selects the field. An
        // expression used with another context is bound anew because the owner differs.
        if (b.owner != this) {
            b.owner = this;
            if (ref.name == "FILIALE") {
                b.slot = 0;
            } else if (ref.name == "MENGE") {
                b.slot = 1;
            } else if (ref.name == "IDENTNR") {
                b.slot = 2;
            } else {
                // The owner was set before the name was known to exist. Without this reset the
                // next lookup would take the failed name as bound and use whatever slot it holds.
                b.owner = nullptr;
                throw Error(err::kVariableNotFound, "Variable '" + ref.name + "' nicht gefunden.");
            }
        }
        const std::string& r = *record_;
        switch (b.slot) {
            case 0:
                out.setCharacter(
                    std::string_view(r).substr(RecordLayout::kFiliale, RecordLayout::kFilialeLen));
                return;
            case 1: {
                const char* p = r.data() + RecordLayout::kMenge;
                const char* end = p + RecordLayout::kMengeLen;
                // std::from_chars does not skip leading blanks, so they are passed over here. A
                // field of blanks only leaves nothing to parse, and d stays 0.
                while (p < end && *p == ' ')
                    ++p;
                double d = 0;
                std::from_chars(p, end, d);
                out.setNumeric(d, 0, 8);
                return;
            }
            default:
                out.setCharacter(
                    std::string_view(r).substr(RecordLayout::kIdent, RecordLayout::kIdentLen));
                return;
        }
    }
    const EvalSettings& settings() const override { return settings_; }
    const FunctionRegistry& functions() const override { return registry_; }

  private:
    const FunctionRegistry& registry_;
    EvalSettings settings_;
    const std::string* record_ = nullptr;
};

void BM_FilterRecordContext(benchmark::State& state) {
    auto registry = makeBuiltinRegistry();
    RecordContext ctx(*registry);
    const auto records = makeRecords(1024);
    const Expression filter = Expression::parse(kFilter);
    std::size_t i = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        // The mask wraps the index from 1023 back to 0. It works because the number of records is
        // 1024, a power of two; change both together.
        ctx.setRecord(&records[i++ & 1023]);
        hits += filter.evaluateCondition(ctx) ? 1 : 0;
    }
    // Uses the sum after the loop, so that the compiler cannot drop the evaluations.
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilterRecordContext);

void BM_FilterSimpleContext(benchmark::State& state) {
    // Both values satisfy the filter, 150 > 100 and \" 15\" between \" 10\" and \" 20\", so all
    // three comparisons decide the result on every pass.
    SimpleContext ctx;
    ctx.setField("prolag", "menge", Value::numeric(150, 0));
    ctx.setField("prolag", "filiale", Value::character(" 15"));
    const Expression filter = Expression::parse(kFilter);
    for (auto _ : state)
        benchmark::DoNotOptimize(filter.evaluateCondition(ctx));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilterSimpleContext);

void BM_ArithmeticAndFunctions(benchmark::State& state) {
    auto registry = makeBuiltinRegistry();
    RecordContext ctx(*registry);
    const auto records = makeRecords(1024);
    // For record 1, menge 37 gives 37 * 1.19 / 3 = 14.68 after rounding, which is above 10. The
    // smallest menge that passes is 26. The second condition holds for every record, since numbers
    // up to 1023 fill at most the last four of the eight columns.
    const Expression e =
        Expression::parse("ROUND(menge * 1.19 / 3, 2) > 10 AND LEFT(identnr, 4) = '    '");
    std::size_t i = 0;
    for (auto _ : state) {
        ctx.setRecord(&records[i++ & 1023]);
        benchmark::DoNotOptimize(e.evaluateCondition(ctx));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArithmeticAndFunctions);

// Parses the text anew on each pass, the cost the filter benchmarks above pay once before their
// loops.
void BM_Parse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Expression::parse(kFilter));
}
BENCHMARK(BM_Parse);

}  // namespace

BENCHMARK_MAIN();
