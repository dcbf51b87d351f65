// A filter that names a runner global (`warengr = vonwar`) walked over a table of 100,000
// articles, against the same filter with the value written in as a literal: the global is found
// through the name's binding, not by a failed variable lookup per record.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "runner/core/runner_context.h"
#include "xbase/table/field_list.h"
#include "xbase/table/table.h"

namespace portiva {
namespace {

class ArticleTable {
  public:
    explicit ArticleTable(int records) {
        char pattern[] = "/tmp/portiva-filterbench-XXXXXX";
        dir_ = std::string(mkdtemp(pattern)) + "/";
        RunnerOptions o;
        o.baseDirectory = dir_;
        o.regional = RegionalSettings{};
        o.sessionSequenceFile = dir_ + "seq";
        ctx = std::make_unique<RunnerContext>(std::move(o));
        xbase::PosixFileSystem fs;
        xbase::CreateOptions create;
        create.layout = xbase::Layout::Plain;
        xbase::Table::create(fs, dir_ + "artikel.dbf",
                             xbase::parseFieldList("warengr C(3), menge N(5,0)"), create);
        xbase::WorkArea& a = ctx->session().use(dir_ + "artikel.dbf");
        static constexpr const char* kGroups[] = {"A12", "A13", "B20", "C01"};
        for (int i = 0; i < records; ++i) {
            a.append({{"warengr", xbase::Value::character(std::string_view(kGroups[i % 4]))},
                      {"menge", xbase::Value::numeric(i % 100)}});
        }
        ctx->globals().filters.vonwar = "A12";
    }
    ~ArticleTable() {
        ctx.reset();
        std::filesystem::remove_all(dir_);
    }

    std::unique_ptr<RunnerContext> ctx;

  private:
    std::string dir_;
};

void walkWithFilter(benchmark::State& state, const char* filter) {
    static ArticleTable table(100'000);
    xbase::WorkArea& a = table.ctx->session().current();
    a.setFilter(std::string(filter));
    for (auto _ : state) {
        int n = 0;
        for (a.goTop(); !a.eof(); a.skip())
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 100'000);
}

void BM_FilterOnGlobal(benchmark::State& state) {
    walkWithFilter(state, "warengr = vonwar");
}
void BM_FilterOnLiteral(benchmark::State& state) {
    walkWithFilter(state, "warengr = \"A12\"");
}
BENCHMARK(BM_FilterOnGlobal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterOnLiteral)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace portiva
