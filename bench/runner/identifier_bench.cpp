// Identifier allocation and lookups of the merchandise procedures:
//  - identifiers per second from one process and in total from 8 contending processes, each
//    with its own runner context on one HIGHMARK.DBF (compare the lock floor of lock_anchor);
//  - lastid on a stock table of 1,000,000 records, with index nodes read per call;
//  - product-group lookups per second on a warm table.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "runner/core/runner_context.h"
#include "runner/core/table_catalog.h"
#include "runner/merch/code_lookups.h"
#include "runner/merch/identifiers.h"
#include "tests/support/installation_tables.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {
namespace {

// Main sets this from --records= before it builds the Installation, whose constructor takes the
// number of stock rows from it. A later change would not alter the table.
int gRecords = 1000000;

// Owns a temporary folder holding the stock table and the product-group table. Every context comes
// from context() and works on this same folder, which is what lets separate processes contend for
// the same files. The destructor deletes the folder, so the object must outlive all benchmarks.
class Installation {
  public:
    Installation() {
        char pattern[] = "/tmp/portiva-idbench-XXXXXX";
        dir_ = std::string(mkdtemp(pattern)) + "/";
        std::vector<samples::Row> rows;
        rows.reserve(static_cast<std::size_t>(gRecords));
        // The step 7919 shares no factor with 88000000, so identifiers do not repeat before
        // 88,000,000 rows. They stay within 10000000 to 97999999, hence always eight digits: row 1
        // gives 10007919, row 2 gives 10015838, and row 11113 wraps round to 10003847.
        for (int i = 1; i <= gRecords; ++i) {
            // Scattered 8-digit identifiers, every tail digit.
            const long id = 10000000 + (static_cast<long>(i) * 7919) % 88000000;
            char text[16];
            std::snprintf(text, sizeof text, "%8ld", id);
            rows.push_back({{"identnr", xbase::Value::character(text)}});
        }
        samples::writeTable(dir_ + "prolag.dbf", "identnr C(8), menge N(5,0)", rows,
                            {{"identnr", "identnr"}});
        samples::writeProductGroupTable(dir_ + "prowar.dbf");
    }
    ~Installation() { std::filesystem::remove_all(dir_); }

    // Builds a new context on each call and sets the globals the procedures run with. All contexts
    // name the same sequence file in the shared folder.
    std::unique_ptr<RunnerContext> context() const {
        RunnerOptions o;
        o.baseDirectory = dir_;
        o.regional = RegionalSettings{};
        o.sessionSequenceFile = dir_ + "seq";
        auto ctx = std::make_unique<RunnerContext>(std::move(o));
        ctx->globals().datdir = dir_;
        ctx->globals().idziffern = "05";
        return ctx;
    }

  private:
    std::string dir_;
};

// The context is made before the loop, so its construction is not part of the rate.
void newidOneProcess(benchmark::State& state, const Installation& inst) {
    auto ctx = inst.context();
    std::int64_t n = 0;
    for (auto _ : state) {
        if (!newid(*ctx, 0)) state.SkipWithError("no identifier");
        ++n;
    }
    state.counters["ids/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}

// 8 forked processes, each `perProcess` newid calls; identifiers per second in total.
void newidEightProcesses(benchmark::State& state, const Installation& inst) {
    constexpr int kProcesses = 8;
    const int perProcess = 5000;
    for (auto _ : state) {
        // The clock runs from before the first fork to after the last wait, so starting the
        // processes and building their contexts count towards the figure.
        const auto start = std::chrono::steady_clock::now();
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t pid = ::fork();
            // The child builds its own context after the fork and leaves through _exit, so it
            // never returns into the benchmark loop and runs no exit handlers copied from the
            // parent.
            if (pid == 0) {
                auto ctx = inst.context();
                for (int i = 0; i < perProcess; ++i)
                    if (!newid(*ctx, 0)) ::_exit(1);
                ::_exit(0);
            }
            children.push_back(pid);
        }
        bool ok = true;
        for (pid_t c : children) {
            int status = 0;
            ::waitpid(c, &status, 0);
            // One failed child makes the whole round fail, but the loop still waits for the others
            // so that none is left behind.
            ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (!ok) state.SkipWithError("a process got no identifier");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Needed because main registers this benchmark with UseManualTime.
        state.SetIterationTime(seconds);
        // A round makes 8 * 5000 = 40,000 identifiers, so 2 seconds would give 20,000 per second.
        // Each round overwrites the counter, and the last one is reported.
        state.counters["ids/s total"] = kProcesses * perProcess / seconds;
    }
}

void lastidOnStock(benchmark::State& state, const Installation& inst) {
    auto ctx = inst.context();
    TableCatalog catalog(ctx->session(), ctx->globals());
    xbase::WorkArea& stock = catalog.open("prolag", TableOpen::lookup("identnr"));
    xbase::CdxFile& file = stock.indexes().index()->file();
    // Reset after the open, so that nodes visited while opening the table do not count towards the
    // calls.
    file.resetStats();
    std::int64_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lastid(*ctx));
        ++n;
    }
    state.counters["nodes/call"] = double(file.stats().nodeVisits) / double(n);
    state.counters["page_reads/call"] = double(file.stats().pageReads) / double(n);
}

void groupLookups(benchmark::State& state, const Installation& inst) {
    auto ctx = inst.context();
    TableCatalog catalog(ctx->session(), ctx->globals());
    // Opened before the loop, so that the timed lookups start with the table already open in this
    // session.
    catalog.open("prowar", TableOpen::lookup("codnr"));
    const xbase::Value code = xbase::Value::character("  5");
    std::int64_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WarBezFunc(*ctx, code));
        ++n;
    }
    state.counters["lookups/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}

}  // namespace
}  // namespace portiva

int main(int argc, char** argv) {
    // Read before benchmark::Initialize and before the tables are built. The option stays in argv,
    // which does no harm as main does not ask the library to reject unknown arguments.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--records=", 10) == 0)
            portiva::gRecords = std::atoi(argv[i] + 10);
    benchmark::Initialize(&argc, argv);
    // The registered lambdas hold a reference to this object, so it must live until
    // RunSpecifiedBenchmarks has returned.
    const portiva::Installation inst;
    benchmark::RegisterBenchmark("newid_one_process",
                                 [&](benchmark::State& s) { portiva::newidOneProcess(s, inst); });
    benchmark::RegisterBenchmark(
        "newid_eight_processes",
        [&](benchmark::State& s) { portiva::newidEightProcesses(s, inst); })
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("lastid_1m_stock",
                                 [&](benchmark::State& s) { portiva::lastidOnStock(s, inst); });
    benchmark::RegisterBenchmark("warbezfunc_warm",
                                 [&](benchmark::State& s) { portiva::groupLookups(s, inst); });
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
