// The compound index on the stock-table shape (identnr C(8), filiale C(3), menge N(5,0),
// eingang D) with three tags: IDENTNR on identnr, FILIDENT on filiale+identnr, MENGE on
// menge. The table is opened shared, as the installation uses it, so every operation takes
// the index lock and checks the change counter. Figures: seek by identnr, a walk of the
// IDENTNR tag, appends with all three tags (each its own unit under the header lock), key
// changes of identnr under the record lock, and the highest identnr below '99990000' ending
// in 0 or 5. Counters: index nodes visited, pages read from the file and heap allocations
// (counted by this program's operator new; a node taken from the cache's own pool is not one)
// per operation; the system calls of the table's and
// index's files, and their copies through the files' mappings (XBASE_NO_MAPPING=1: none, every
// file on pread/pwrite), per operation. syscall_floor_append: what an append with three tags
// cannot do without under the mapping (the table's header lock and the index's update lock
// taken and released, the record written past the end of the table: 4 fcntl + 1 pwrite).
// cache_MB: what the index's node cache takes on the heap.
// Usage: xbase_cdx_bench [--records=N] [google benchmark flags]; default 1,000,000 records.
// The table lives in a temporary folder under $BENCH_TMP (default /tmp), removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "counting_new.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/cdx/cdx_order.h"
#include "xbase/file/lock_offsets.h"
#include "xbase/functions/functions.h"
#include "xbase/table/field_list.h"

namespace {

using namespace xbase;
using namespace std::chrono_literals;

std::string identnr(std::uint64_t i) {
    // unique 8-digit numbers spread over the whole range, in scattered order
    const std::uint64_t v = (i * 48271u) % 99'999'989u;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%8llu", static_cast<unsigned long long>(v));
    return buf;
}

struct Stock {
    std::string dir;
    std::string table;
    std::uint32_t records = 1'000'000;
    std::uint64_t nextKey = 0;  // identnr sequence position for new keys
    PosixFileSystem fs;
    std::unique_ptr<FunctionRegistry> functions = makeBuiltinRegistry();
    std::unique_ptr<Table> t;
    std::unique_ptr<CdxIndex> index;

    std::string record(std::uint64_t i) {
        std::string rec = t->blankRecord();
        char filiale[8];
        std::snprintf(filiale, sizeof filiale, "%3u", unsigned(i % 50 + 1));
        t->setValue(rec, *t->structure().find("identnr"), Value::character(identnr(i)));
        t->setValue(rec, *t->structure().find("filiale"),
                    Value::character(std::string_view(filiale, 3)));
        t->setValue(rec, *t->structure().find("menge"), Value::numeric(double(i % 1000)));
        t->setValue(rec, *t->structure().find("eingang"),
                    Value::date(2460000 + std::int32_t(i % 3650)));
        return rec;
    }

    void build() {
        CreateOptions o;
        o.layout = Layout::Plain;
        Table::create(fs, table,
                      parseFieldList("identnr C(8), filiale C(3), menge N(5,0), eingang D"), o);
        t = Table::open(fs, table, Access::Exclusive, 2000ms);
        for (std::uint32_t i = 0; i < records; ++i)
            t->append(record(i));
        index = CdxIndex::openOrCreate(fs, *t, *functions);
        index->createTag({"IDENTNR", "identnr", "", false, false, false});
        index->createTag({"FILIDENT", "filiale+identnr", "", false, false, false});
        index->createTag({"MENGE", "menge", "", false, false, false});
        nextKey = records;
        index.reset();
        t.reset();
        t = Table::open(fs, table, Access::Shared, 2000ms);
        index = CdxIndex::openStructural(fs, *t, *functions);
    }
};

// Starts counting for one benchmark.
void resetCounts(Stock& s, std::uint64_t& allocationsBefore) {
    s.index->file().resetStats();
    s.fs.resetCounters();
    allocationsBefore = bench::heapAllocations();
}

void reportNodes(benchmark::State& state, Stock& s, std::uint64_t ops,
                 std::uint64_t allocationsBefore) {
    const CdxStats& st = s.index->file().stats();
    const double per = double(ops ? ops : 1);
    state.counters["nodes/op"] = double(st.nodeVisits) / per;
    state.counters["page_reads/op"] = double(st.pageReads) / per;
    state.counters["allocs/op"] = double(bench::heapAllocations() - allocationsBefore) / per;
    const FileCounters& files = s.fs.counters();
    state.counters["syscalls/op"] = double(files.systemCalls()) / per;
    state.counters["mapped/op"] = double(files.mappedReads + files.mappedWrites) / per;
    state.counters["cache_MB"] = double(s.index->file().cacheBytes()) / 1e6;
}

void seek(benchmark::State& state, Stock& s) {
    CdxOrder order(*s.index, s.index->requireTag("IDENTNR"));
    std::mt19937 rng(1);
    std::uint64_t before = 0;
    resetCounts(s, before);
    std::uint64_t n = 0;
    for (auto _ : state) {
        const std::uint64_t i = rng() % s.records;
        const auto r = order.seek(Value::character(identnr(i)), true);
        if (!r.found || r.recno != i + 1) state.SkipWithError("seek missed");
        ++n;
    }
    reportNodes(state, s, n, before);
}

void walk(benchmark::State& state, Stock& s) {
    CdxOrder order(*s.index, s.index->requireTag("IDENTNR"));
    std::uint64_t before = 0;
    resetCounts(s, before);
    std::uint64_t rows = 0;
    for (auto _ : state) {
        std::uint32_t count = 0;
        for (std::uint32_t r = order.first(); r != 0; r = order.next(r))
            ++count;
        if (count != s.t->recordCount(true)) state.SkipWithError("walk count wrong");
        rows += count;
    }
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
    reportNodes(state, s, rows, before);
}

void append(benchmark::State& state, Stock& s) {
    // The records are made before the clock runs: pausing it for each would cost two reads of
    // the thread's CPU clock by system call, which an append of the anchor does not pay.
    std::vector<std::string> records;
    records.reserve(std::size_t(state.max_iterations));
    for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i)
        records.push_back(s.record(s.nextKey++));
    std::uint64_t before = 0;
    resetCounts(s, before);
    std::uint64_t n = 0;
    for (auto _ : state)
        s.t->append(records[n++]);
    state.counters["rows/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
    reportNodes(state, s, n, before);
}

void keyChange(benchmark::State& state, Stock& s) {
    std::mt19937 rng(2);
    const Field& f = *s.t->structure().find("identnr");
    std::string rec;
    std::uint64_t before = 0;
    resetCounts(s, before);
    std::uint64_t n = 0;
    for (auto _ : state) {
        const std::uint32_t r = 1 + rng() % s.records;
        if (!s.t->lockRecord(r)) state.SkipWithError("record lock");
        s.t->readRecord(r, rec);
        s.t->setValue(rec, f, Value::character(identnr(s.nextKey++)));
        s.t->writeRecord(r, rec);
        s.t->unlockRecord(r);
        ++n;
    }
    state.counters["changes/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
    reportNodes(state, s, n, before);
}

// The highest identnr below the bound whose last digit is 0 or 5, from the end of the tag.
void highestBelow(benchmark::State& state, Stock& s) {
    CdxOrder order(*s.index, s.index->requireTag("IDENTNR"));
    std::uint64_t before = 0;
    resetCounts(s, before);
    std::uint64_t n = 0;
    for (auto _ : state) {
        std::uint32_t r = order.lastBelow(Value::character("99990000"));
        while (r != 0) {
            const char last = order.currentKey()[7];
            if (last == '0' || last == '5') break;
            r = order.keyBelow();
        }
        benchmark::DoNotOptimize(r);
        if (r == 0) state.SkipWithError("nothing below the bound");
        ++n;
    }
    reportNodes(state, s, n, before);
}

// The floor: the same locks and the one write on two scratch files, nothing else.
void systemCallFloor(benchmark::State& state, Stock& s) {
    const std::string table = s.dir + "/floor.dbf", index = s.dir + "/floor.cdx";
    const int dbf = ::open(table.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int cdx = ::open(index.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (dbf < 0 || cdx < 0) return state.SkipWithError("scratch files");
    const std::string record(s.t->structure().recordLength + 1, ' ');
    const auto lock = [](int fd, short type) {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = lockpos::kTableHeader;
        fl.l_len = 1;
        return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
    };
    off_t end = 0;
    for (auto _ : state) {
        bool ok = lock(dbf, F_WRLCK) && lock(cdx, F_WRLCK);
        ok = ok && ::pwrite(dbf, record.data(), record.size(), end) == ssize_t(record.size());
        ok = lock(cdx, F_UNLCK) && lock(dbf, F_UNLCK) && ok;
        if (!ok) state.SkipWithError("floor call failed");
        end += off_t(record.size() - 1);
    }
    state.counters["syscalls/op"] = 5;
    ::close(dbf);
    ::close(cdx);
}

}  // namespace

int main(int argc, char** argv) {
    Stock s;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0)
            s.records = std::uint32_t(std::atol(argv[i] + 10));
    }
    const char* base = std::getenv("BENCH_TMP");
    std::string tmpl = std::string(base ? base : "/tmp") + "/xbase_cdx_bench_XXXXXX";
    if (!::mkdtemp(tmpl.data())) return 1;
    s.dir = tmpl;
    s.table = s.dir + "/stock.dbf";
    const auto t0 = std::chrono::steady_clock::now();
    s.build();
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, "built %u records with three tags in %.1f s; index %.1f MB\n", s.records,
                 secs, double(std::filesystem::file_size(s.index->file().path())) / 1e6);

    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("cdx_seek", [&](benchmark::State& st) {
        seek(st, s);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("cdx_walk", [&](benchmark::State& st) { walk(st, s); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("cdx_highest_below", [&](benchmark::State& st) {
        highestBelow(st, s);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("cdx_key_change", [&](benchmark::State& st) { keyChange(st, s); })
        ->Iterations(100'000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("cdx_append_three_tags",
                                 [&](benchmark::State& st) { append(st, s); })
        ->Iterations(100'000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("syscall_floor_append",
                                 [&](benchmark::State& st) { systemCallFloor(st, s); })
        ->Iterations(100'000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s.index.reset();
    s.t.reset();
    std::filesystem::remove_all(s.dir);
    return 0;
}
