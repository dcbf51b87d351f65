// The grids' table model over a stock table of 1,000,000 records (the shape of the engine's
// benchmarks: scattered identifiers under the tag IDENTNR), on the offscreen platform:
//
//   first_screen_model  the model made over the area in IDENTNR order and the values of the
//                       first screen (30 rows) read; target under 50 ms
//   first_screen_grid   the same through a shown grid05, painted once
//   walk_without_model  the engine's own walk through the order, for comparison: its heap after
//                       the walk holds the index pages it keeps
//   row_of_a_deep_record  the row of a record 100 before the end of the order, as a search
//                       that lands there asks for it
//   scroll_whole_table  a view scrolling through the whole table a screen at a time, values of
//                       every 1000th screen read; counters: rows, records whose values were
//                       read, heap in use before and at the end of the table, resident
//                       memory before and after (MB; it counts the mapped table pages too)
//
//   forms_bench [--records=N] [benchmark options]   (BENCH_TMP: parent folder, default /tmp)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runner/core/runner_context.h"
#include "runner/forms/basegrid.h"
#include "runner/forms/form_context.h"
#include "runner/forms/work_area_model.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"
#include "xbase/table/field_list.h"

namespace {

using namespace portiva;

constexpr int kScreenRows = 30;

struct Bench {
    std::string dir;
    std::uint32_t records = 1'000'000;
    std::unique_ptr<RunnerContext> runner;
    FormContext context;

    xbase::WorkArea& area() { return *runner->session().area("prolag"); }
};

Bench* gBench = nullptr;

std::string identnr(std::uint32_t i) {
    const std::uint64_t v = (std::uint64_t(i) * 48271u) % 99'999'989u;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%8llu", static_cast<unsigned long long>(v));
    return buf;
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The heap in use; the resident size also counts the table file's pages mapped by the engine.
double heapMegabytes() {
    return double(::mallinfo2().uordblks) / (1024.0 * 1024.0);
}

void makeTable(Bench& b) {
    const std::string path = b.dir + "/prolag.dbf";
    xbase::PosixFileSystem fs;
    xbase::CreateOptions o;
    o.layout = xbase::Layout::Plain;
    xbase::Table::create(fs, path,
                         xbase::parseFieldList("identnr C(8), filiale C(3), menge N(5,0), "
                                               "eingang D, artikelnr C(18), vkpreis N(8,2)"),
                         o);
    {
        xbase::Session s;
        xbase::WorkArea& a = s.use(path, "prolag", xbase::Access::Exclusive);
        for (std::uint32_t i = 0; i < b.records; ++i) {
            char filiale[8];
            std::snprintf(filiale, sizeof filiale, "%3u", i % 50 + 1);
            a.append({{"identnr", xbase::Value::character(identnr(i))},
                      {"filiale", xbase::Value::character(std::string_view(filiale, 3))},
                      {"menge", xbase::Value::numeric(i % 1000)},
                      {"eingang", xbase::Value::date(2460000 + std::int32_t(i % 3650))},
                      {"artikelnr", xbase::Value::character("A-" + std::to_string(i))},
                      {"vkpreis", xbase::Value::numeric(i % 100 + 0.99, 2)}});
        }
        a.indexes().createTag({"IDENTNR", "identnr", "", false, false, false});
    }
    RunnerOptions options;
    options.baseDirectory = b.dir + "/";
    options.regional = RegionalSettings{};
    options.sessionSequenceFile = b.dir + "/seq";
    b.runner = std::make_unique<RunnerContext>(std::move(options));
    b.runner->session().use(path, "prolag");
    b.area().indexes().setOrder("IDENTNR");
    b.area().goTop();
    b.context.runner = b.runner.get();
}

std::vector<GridColumn> stockColumns() {
    return {{" IdentNr", "identnr"},
            {" Fil", "filiale"},
            {" Eingang", "eingang"},
            {" ArtikelNr", "artikelnr"},
            {" VK", "vkpreis"}};
}

void readScreen(const WorkAreaModel& m, int first) {
    for (int r = first; r < first + kScreenRows && r < m.rowCount(); ++r) {
        for (int c = 0; c < m.columnCount(); ++c)
            benchmark::DoNotOptimize(m.data(m.index(r, c)));
    }
}

void BM_FirstScreenModel(benchmark::State& state) {
    for (auto _ : state) {
        WorkAreaModel m(gBench->runner->session(), "prolag", stockColumns());
        readScreen(m, 0);
    }
}

void BM_FirstScreenGrid(benchmark::State& state) {
    for (auto _ : state) {
        basegrid grid(gBench->context, nullptr, 5);
        grid.resize(560, 30 * kScreenRows);
        grid.setRecordSource("prolag", stockColumns());
        grid.show();
        benchmark::DoNotOptimize(grid.grab());
    }
}

void BM_WalkWithoutModel(benchmark::State& state) {
    const double heapBefore = heapMegabytes();
    for (auto _ : state) {
        xbase::WorkArea& a = gBench->area();
        std::uint32_t n = 0;
        for (a.goTop(); !a.eof(); a.skip())
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.counters["heap_before_MB"] = heapBefore;
    state.counters["heap_after_MB"] = heapMegabytes();
}

// A search that lands near the end of the order: the grid finds the row of the record by
// walking the order from the rows it knows.
void BM_RowOfADeepRecord(benchmark::State& state) {
    xbase::WorkArea& a = gBench->area();
    a.goBottom();
    a.skip(-100);
    const std::uint32_t deep = a.recno();
    a.goTop();
    for (auto _ : state) {
        WorkAreaModel m(gBench->runner->session(), "prolag", stockColumns());
        benchmark::DoNotOptimize(m.rowOf(deep));
    }
}

void BM_ScrollWholeTable(benchmark::State& state) {
    const double before = residentMegabytes();
    const double heapBefore = heapMegabytes();
    double rows = 0, read = 0, heapScrolled = 0;
    for (auto _ : state) {
        WorkAreaModel m(gBench->runner->session(), "prolag", stockColumns());
        int screens = 0;
        for (int first = 0;; first += kScreenRows) {
            while (m.rowCount() < first + kScreenRows && m.canFetchMore())
                m.fetchMore();
            if (first >= m.rowCount()) break;
            if (screens++ % 1000 == 0) readScreen(m, first);
        }
        rows = m.rowCount();
        read = double(m.recordsRead());
        heapScrolled = heapMegabytes();
    }
    state.counters["rows"] = rows;
    state.counters["records_read"] = read;
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = residentMegabytes();
    state.counters["heap_before_MB"] = heapBefore;
    state.counters["heap_scrolled_MB"] = heapScrolled;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench bench;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0)
            bench.records = std::uint32_t(std::atol(argv[i] + 10));
    }
    const char* base = std::getenv("BENCH_TMP");
    std::string tmpl = std::string(base ? base : "/tmp") + "/forms_bench_XXXXXX";
    if (!::mkdtemp(tmpl.data())) return 1;
    bench.dir = tmpl;
    makeTable(bench);
    gBench = &bench;

    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("first_screen_model", BM_FirstScreenModel)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_screen_grid", BM_FirstScreenGrid)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("walk_without_model", BM_WalkWithoutModel)->Iterations(1);
    benchmark::RegisterBenchmark("row_of_a_deep_record", BM_RowOfADeepRecord)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("scroll_whole_table", BM_ScrollWholeTable)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench.runner.reset();
    std::filesystem::remove_all(bench.dir);
    return 0;
}
