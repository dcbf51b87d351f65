// The table layer on the stock-table shape (identnr C(8), filiale C(3), menge N(5,0),
// eingang D): shared appends (each its own unit under the header lock), replaces under the
// automatic record lock, a filtered scan of the whole table in record order, evaluation of an
// expression per record, and a record lock+unlock pair.
// Usage: xbase_table_bench [--records=N] [google benchmark flags]; default 1,000,000 records.
// The table lives in a temporary folder under $BENCH_TMP (default /tmp), removed at the end.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "xbase/expr/expr_compiled.h"
#include "xbase/session/session.h"
#include "xbase/table/field_list.h"

namespace {

using namespace xbase;

// The table and session that the benchmarks share. They all use the session's current work area,
// so a position, filter or changed value left by one is seen by the next.
struct Bench {
    std::string dir;
    std::string table;
    std::uint32_t records = 1'000'000;
    std::unique_ptr<Session> session;

    WorkArea& area() { return session->current(); }
};

// The benchmark functions receive only the state, so they reach the fixture through this pointer.
// It must be set before the benchmarks run.
Bench* gBench = nullptr;  // the run's one fixture, made in main

// The product is taken in 64 bits, as 32 bits would overflow from i = 88,977. The modulus is
// prime, so no number repeats for i below it. For example, 1 gives 48271, and 2072 gives
// 100,017,512 - 99,999,989 = 17523, both padded with blanks to eight characters.
std::string identnr(std::uint32_t i) {
    // unique 8-digit numbers spread over the whole range, in scattered order
    const std::uint64_t v = (std::uint64_t(i) * 48271u) % 99'999'989u;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%8llu", static_cast<unsigned long long>(v));
    return buf;
}

// The values depend on i alone, so a row comes out the same whether the append benchmark or
// filled() writes it. i = 49 gives filiale \" 50\" and menge 49; i = 50 starts again at \"  1\".
std::vector<std::pair<std::string, Value>> stockRecord(std::uint32_t i) {
    char filiale[8];
    std::snprintf(filiale, sizeof filiale, "%3u", i % 50 + 1);
    return {{"identnr", Value::character(identnr(i))},
            {"filiale", Value::character(std::string_view(filiale, 3))},
            {"menge", Value::numeric(i % 1000)},
            {"eingang", Value::date(2460000 + std::int32_t(i % 3650))}};
}

// Benchmarks that read the table fill it first when the append benchmark did not run.
WorkArea& filled() {
    // Starts at the present record count, so it adds only the missing rows and does nothing on a
    // full table.
    WorkArea& a = gBench->area();
    for (std::uint32_t i = a.recCount(); i < gBench->records; ++i)
        a.append(stockRecord(i));
    return a;
}

void BM_AppendShared(benchmark::State& state) {
    WorkArea& a = gBench->area();
    // Continues after the rows already there, so a further run does not repeat their identifiers.
    std::uint32_t i = a.recCount();
    for (auto _ : state)
        a.append(stockRecord(i++));
    state.SetItemsProcessed(state.iterations());
}

void BM_ReplaceShared(benchmark::State& state) {
    WorkArea& a = filled();
    // The fixed seed gives the same sequence of records and values in each run.
    std::mt19937 random(7);
    const std::uint32_t n = a.recCount();
    for (auto _ : state) {
        // Record numbers start at 1, so the remainder 0 to n - 1 is moved up by one.
        a.goTo(random() % n + 1);
        a.replace("menge", Value::numeric(random() % 1000));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FilteredScan(benchmark::State& state) {
    WorkArea& a = filled();
    // On rows as stockRecord makes them, 198 of every 1,000 match: filiale 10 to 20 covers 11 of
    // each 50 rows, which is 220, less the 22 whose menge is 100 or lower. An earlier replace
    // benchmark changes menge and so the count.
    a.setFilter(std::string("menge > 100 AND filiale >= ' 10' AND filiale <= ' 20'"));
    std::size_t matches = 0;
    for (auto _ : state) {
        // Reset for each scan, so the counter reports the matches of one pass and not their sum.
        matches = 0;
        for (a.goTop(); !a.eof(); a.skip())
            ++matches;
        benchmark::DoNotOptimize(matches);
    }
    // The work area is shared, so a filter left in place would hide records from the benchmarks
    // that follow.
    a.setFilter(std::nullopt);
    state.counters["matches"] = double(matches);
    state.counters["records"] = double(a.recCount());
}

void BM_EvaluatePerRecord(benchmark::State& state) {
    WorkArea& a = filled();
    const Expression e = Expression::parse("filiale + identnr + STR(menge, 5)");
    a.goTop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.evaluate(*gBench->session));
        a.skip();
        // Returns to the first record at the end of the table, so that the expression is never
        // evaluated past the last one.
        if (a.eof()) a.goTop();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EvaluateFilterPerRecord(benchmark::State& state) {
    WorkArea& a = filled();
    // The condition of the filtered scan, but evaluated here by hand with no filter set, so skip
    // stops at each record and the time is per record, including the move.
    const Expression e = Expression::parse("menge > 100 AND filiale >= ' 10' AND filiale <= ' 20'");
    a.goTop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.evaluateCondition(*gBench->session));
        a.skip();
        if (a.eof()) a.goTop();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RecordLockUnlock(benchmark::State& state) {
    WorkArea& a = filled();
    const std::uint32_t n = a.recCount();
    std::uint32_t r = 1;
    for (auto _ : state) {
        a.lockRecord(r);
        a.unlockRecord(r);
        // Goes through 1 to n and round again: with n = 3 the order is 1, 2, 3, 1.
        r = r % n + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

// 8 processes, each taking the lock of record 1, reading the counter, changing and writing
// it, 20,000 times; checks the final count.
void BM_EightProcessCounter(benchmark::State& state) {
    constexpr int kProcs = 8, kRounds = 20'000;
    const std::string counter = gBench->dir + "/counter.dbf";
    for (auto _ : state) {
        // Creating the counter table is kept out of the measured time.
        state.PauseTiming();
        PosixFileSystem fs;
        CreateOptions o;
        o.layout = Layout::Plain;
        Table::create(fs, counter, parseFieldList("n N(10,0)"), o, true);
        {
            // This session ends with its block, before the forks, so that each child opens the
            // counter table through a session of its own.
            Session s;
            s.use(counter).appendBlank();
        }
        state.ResumeTiming();
        std::vector<pid_t> children;
        for (int c = 0; c < kProcs; ++c) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                Session s;
                // Eight processes want the same record, so a child may wait long for its turn; a
                // lock not obtained ends the child with status 1.
                s.settings().retry = std::chrono::milliseconds(60'000);
                WorkArea& a = s.use(counter);
                for (int i = 0; i < kRounds; ++i) {
                    if (!a.lockRecord(1)) ::_exit(1);
                    // The value is read while the lock is held. If it were read before, two
                    // children could start from the same number and one of the additions would be
                    // lost.
                    a.replace("n", Value::numeric(a.value("n").asDouble() + 1));
                    a.unlockRecord(1);
                }
                ::_exit(0);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("child failed");
        }
        state.PauseTiming();
        Session s;
        // Expects 8 * 20,000 = 160,000. A lower number means that an addition was lost between
        // processes.
        if (s.use(counter).value("n").asDouble() != kProcs * kRounds)
            state.SkipWithError("count wrong");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kProcs * kRounds);
}

}  // namespace

int main(int argc, char** argv) {
    Bench bench;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0)
            bench.records = std::uint32_t(std::atol(argv[i] + 10));
    }
    const char* base = std::getenv("BENCH_TMP");
    // mkdtemp fills in the X characters inside this string, which is then the name of the folder.
    std::string tmpl = std::string(base ? base : "/tmp") + "/xbase_bench_XXXXXX";
    if (!::mkdtemp(tmpl.data())) return 1;
    bench.dir = tmpl;
    bench.table = bench.dir + "/stock.dbf";
    PosixFileSystem fs;
    CreateOptions o;
    o.layout = Layout::Plain;
    Table::create(fs, bench.table,
                  parseFieldList("identnr C(8), filiale C(3), menge N(5,0), eingang D"), o);
    bench.session = std::make_unique<Session>();
    bench.session->use(bench.table);
    // Must come before RunSpecifiedBenchmarks, since each benchmark reads the pointer at its
    // start.
    gBench = &bench;

    benchmark::Initialize(&argc, argv);
    // With as many iterations as records, one run fills the empty table to its full size, and the
    // benchmarks after it find it ready. If a command-line filter leaves this one out, filled()
    // does the work.
    benchmark::RegisterBenchmark("append_shared", BM_AppendShared)
        ->Iterations(bench.records)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("replace_shared", BM_ReplaceShared)
        ->Iterations(100'000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("filtered_scan", BM_FilteredScan)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
    benchmark::RegisterBenchmark("evaluate_per_record", BM_EvaluatePerRecord);
    benchmark::RegisterBenchmark("evaluate_filter_per_record", BM_EvaluateFilterPerRecord);
    benchmark::RegisterBenchmark("record_lock_unlock", BM_RecordLockUnlock);
    // The work happens in child processes, whose CPU time is not counted for this one, so the
    // elapsed time is measured instead.
    benchmark::RegisterBenchmark("eight_process_counter", BM_EightProcessCounter)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Ends the session before its table's folder is removed.
    bench.session.reset();
    std::filesystem::remove_all(bench.dir);
    return 0;
}
