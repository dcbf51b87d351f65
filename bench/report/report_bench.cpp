// A list report to PDF: 4 columns (branch, article, quantity, price), a group by branch with
// the sums of quantity and price in its footer, "Seite n" in the page footer, the grand sums in
// the summary; over tables of 1,000 and 10,000 records (10 branches), on the offscreen platform.
//
//   list_to_pdf/N   counters: pages, pages per second, records per second, and the heap in
//                   use during the run above what it was before (highest value at a page's
//                   end, kB), which stays flat as the records grow; the PDF's size (kB)
//
//   report_bench [--records=N] [benchmark options]   (one more size, e.g. 1000000;
//   BENCH_TMP: parent folder of the tables, default /tmp)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runner/report/layout_model.h"
#include "runner/report/page_sink.h"
#include "runner/report/report_run.h"
#include "xbase/session/session.h"
#include "xbase/table/field_list.h"

namespace {

using namespace portiva::report;

// mkdtemp replaces the six X in the buffer itself, which is why the pattern is a std::string of
// its own and not a literal. The slash at the end lets callers append a bare file name.
std::string folder() {
    const char* base = std::getenv("BENCH_TMP");
    std::string pattern = std::string(base ? base : "/tmp") + "/report-bench-XXXXXX";
    return std::string(mkdtemp(pattern.data())) + "/";
}

// The record count is part of the file name, so tables of different sizes lie side by side in one
// folder. A table that already exists is used again, because the benchmark library may call
// listToPdf several times for one size.
std::string makeTable(const std::string& dir, int records) {
    const std::string path = dir + "liste" + std::to_string(records) + ".dbf";
    if (std::filesystem::exists(path)) return path;
    xbase::Session s;
    xbase::Table::create(s.fileSystem(), path,
                         xbase::parseFieldList("filiale C(3), artikel C(20), menge N(6,0), "
                                               "preis N(8,2)"));
    xbase::WorkArea& a = s.use(path, "liste", xbase::Access::Exclusive);
    // Records are appended branch after branch, so the report's group meets each branch as one run
    // without an index. With 1000 records perBranch is 100, and i = 250 gets 250 / 100 + 1 = 3,
    // written "003". The lower bound of 1 keeps the division valid below 10 records.
    const int perBranch = std::max(1, records / 10);
    char branch[16], article[24];
    for (int i = 0; i < records; ++i) {
        std::snprintf(branch, sizeof branch, "%03d", i / perBranch + 1);
        std::snprintf(article, sizeof article, "Artikel %07d", i + 1);
        a.append({{"filiale", xbase::Value::character(branch)},
                  {"artikel", xbase::Value::character(article)},
                  {"menge", xbase::Value::numeric(i % 17 + 1, 0)},
                  {"preis", xbase::Value::numeric((i % 1000) / 10.0 + 0.99, 2)}});
    }
    return path;
}

// The band is an index into l.bands and must exist before the call, since placeOn turns it into
// the object's vertical position.
LayoutObject field(const Layout& l, std::size_t band, double left, double width,
                   const std::string& expression, const std::string& picture = {}) {
    LayoutObject o;
    o.kind = ObjectKind::Field;
    o.expression = expression;
    o.picture = picture;
    o.top = l.placeOn(band, 100);
    o.left = left;
    o.width = width;
    o.height = 1600;
    o.font = {"Arial", 9, 0, 0};
    return o;
}

// resetAt decides where the total starts again: at each new group for the footer, or once per
// report for the summary.
LayoutObject sum(const Layout& l, std::size_t band, double left, const std::string& expression,
                 int resetAt) {
    LayoutObject o = field(l, band, left, 10000, expression, "999,999,999.99");
    o.calculation = Calculation::Sum;
    o.resetAt = resetAt;
    o.align = Align::Right;
    return o;
}

Layout listLayout() {
    Layout l = emptyReport();
    // The group puts its header and footer around the detail band, which therefore has index 2
    // below; the footer is 3 and the page footer 4.
    l.addGroup("filiale", 2000, 2000);
    l.bands[2].height = 1800;  // detail
    Band summary;
    summary.type = BandType::Summary;
    summary.height = 2000;
    // Appended last, the summary is band 5, the index the two grand sums use.
    l.bands.push_back(summary);
    l.objects.push_back(field(l, 0, 1000, 30000, "'Artikelliste'"));
    l.objects.push_back(field(l, 1, 1000, 30000, "'Filiale ' + filiale"));
    l.objects.push_back(field(l, 2, 1000, 8000, "filiale"));
    l.objects.push_back(field(l, 2, 10000, 25000, "artikel"));
    l.objects.push_back(field(l, 2, 36000, 10000, "menge", "999999"));
    l.objects.push_back(field(l, 2, 48000, 10000, "preis", "99,999.99"));
    l.objects.push_back(sum(l, 3, 36000, "menge", reset::resetGroup(1)));
    l.objects.push_back(sum(l, 3, 48000, "preis", reset::resetGroup(1)));
    // STR pads the number with blanks on the left; ALLTRIM removes them.
    l.objects.push_back(field(l, 4, 60000, 15000, "'Seite ' + ALLTRIM(STR(_PAGENO))"));
    l.objects.push_back(sum(l, 5, 36000, "menge", reset::kReport));
    l.objects.push_back(sum(l, 5, 48000, "preis", reset::kReport));
    return l;
}

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

void listToPdf(benchmark::State& state) {
    // Static, so that repeated calls share one folder and find the tables made earlier.
    static const std::string dir = folder();
    const int records = static_cast<int>(state.range(0));
    const std::string table = makeTable(dir, records);
    const Layout layout = listLayout();
    const std::string pdf = dir + "liste.pdf";
    int pages = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        xbase::Session session;
        session.use(table, "liste", xbase::Access::ReadOnly);
        // Taken after the table is open, so the growth covers the sink and the run but not the
        // session.
        const std::size_t before = heapInUse();
        RunOptions options;
        options.progress = [&](int, std::uint64_t) {
            const std::size_t now = heapInUse();
            // The sizes are unsigned: a heap smaller than at the start would wrap to a huge
            // difference without this test.
            if (now > before) peak = std::max(peak, now - before);
        };
        PdfSink sink(pdf, "Artikelliste", "Benchmark");
        pages = runLayout(layout, session, sink, options).pages;
    }
    state.counters["pages"] = pages;
    // The library multiplies the value by the iterations and divides by the time: 20 pages in 10
    // iterations over 2 seconds give 100 per second.
    state.counters["pages_per_s"] =
        benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["records_per_s"] =
        benchmark::Counter(records, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["heap_growth_kB"] = static_cast<double>(peak) / 1024.0;
    state.counters["pdf_kB"] = static_cast<double>(std::filesystem::file_size(pdf)) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QGuiApplication, which picks its platform plugin when constructed. A value
    // already set is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    long extra = 0;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--records=", 0) == 0) extra = std::atol(argv[i] + 10);
    auto* b = benchmark::RegisterBenchmark("list_to_pdf", listToPdf);
    b->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
    // atol gives 0 for text that is no number, and then only the two standard sizes run.
    if (extra > 0) b->Arg(extra);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
