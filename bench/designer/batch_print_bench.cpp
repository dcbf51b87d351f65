// Batch printing: `plenvo-cli print` of 1,000 and 10,000 labels into a PDF file, records from a
// stock table (DBF, expressions evaluated by the table engine per label) or from a CSV file.
// The label: 70 × 36 mm, 3 × 8 on A4, a static text, two data fields and an EAN-13 from the data.
// Each iteration is one process; the counters are labels per second and the process's peak
// resident memory (from wait4). Before timing, every job's output is checked once: the page
// count, and the barcodes of its first and last page read back by zbarimg.
//
// For comparison with gLabels' batch tool on the same job, see bench/README of the shared
// material (glabels-3-batch with a CSV merge).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <vector>

#include "tests/support/installation_tables.h"
#include "designer/model/designer_context.h"
#include "designer/model/fake_printer_service.h"
#include "designer/model/message_port.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"

namespace plenvo {
namespace {

const QString kCli = QStringLiteral(BUILD_BIN_DIR "/plenvo-cli");
constexpr int kPerSheet = 24;

struct Job {
    QTemporaryDir dir;
    QString dbfTemplate, csvTemplate;
};

std::int32_t mm(double v) {
    return inchToUnits(v / kMmPerInch);
}

void addText(TDataServer& store, tItemDat& d, int action, const QString& text, double x, double y,
             int size) {
    d = tItemDat{};
    d.action = static_cast<std::uint8_t>(action);
    d.text = text;
    d.fname = "Arial";
    d.fsize = size;
    d.posx = mm(x);
    d.posy = mm(y);
    d.sizex = mm(30);
    d.sizey = mm(size * 0.45);
    store.AppendItem();
}

// The label with its two data fields and the EAN-13 named by the given expressions.
QString writeTemplate(const QString& path, const QString& number, const QString& price,
                      const QString& ean) {
    RecordingMessagePort messages;
    FakePrinterService printers;
    DesignerContext ctx(messages, printers);
    TDataServer& store = ctx.dataServer();
    store.NewTemplate();
    tPageDat& page = ctx.pageDat();
    page.width = mm(70);
    page.height = mm(36);
    page.across = 3;
    page.down = 8;
    page.tmargin = mm(4.5);
    tItemDat& d = ctx.itemDat();
    addText(store, d, acStaticText, QString::fromUtf8("Zedor Märkte"), 3, 2, 8);
    addText(store, d, acExpression, number, 3, 7, 9);
    addText(store, d, acExpression, price, 36, 7, 12);
    d = tItemDat{};
    d.action = acBarcode;
    d.text = ean;
    d.setBarcodeType(bcEan13);
    d.len = 13;
    d.fwidth = 130;
    d.posx = mm(8);
    d.posy = mm(17);
    d.sizey = mm(15);
    d.sizex = 95 * d.fwidth;
    store.AppendItem();
    store.SaveTemplate(path);
    return path;
}

QString dataFile(Job& job, int records, bool dbf) {
    const QString path =
        job.dir.filePath(QStringLiteral("lager%1.%2").arg(records).arg(dbf ? "dbf" : "csv"));
    if (QFile::exists(path)) return path;
    if (dbf) {
        samples::writeStockTable(QFile::encodeName(path).toStdString(), records);
    } else {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("artikelnr,vkpreis,ean\n");
        for (int n = 1; n <= records; ++n) {
            f.write(QStringLiteral("A-%1,%2.99,%3\n")
                        .arg(n)
                        .arg(n % 100)
                        .arg(QString::fromStdString(samples::stockEan(n)))
                        .toUtf8());
        }
    }
    return path;
}

// The two templates: data fields by table expressions, and by CSV column names.
void makeTemplates(Job& job) {
    job.dbfTemplate =
        writeTemplate(job.dir.filePath("LAGER.PLV"), "ALLTRIM(artikelnr)", "vkpreis", "eancode");
    job.csvTemplate = writeTemplate(job.dir.filePath("CSV.PLV"), "artikelnr", "vkpreis", "ean");
}

struct RunResult {
    bool ok = false;
    double seconds = 0;
    long peakKb = 0;
};

// One plenvo-cli process; its wall time and peak resident memory.
RunResult runCli(const QStringList& args) {
    std::vector<QByteArray> bytes{QFile::encodeName(kCli)};
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    RunResult r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.peakKb = usage.ru_maxrss;
    return r;
}

QString toolOutput(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF has one page per sheet, and the first and the last page carry the EAN-13s of their
// records; empty when it does.
QString verify(const QString& pdf, int records) {
    const int pages = (records + kPerSheet - 1) / kPerSheet;
    const QString info = toolOutput("pdfinfo", {pdf});
    if (!info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))))
        return "page count wrong: " + info;
    for (int page : {1, pages}) {
        const QString png = pdf + QStringLiteral("-%1").arg(page);
        toolOutput("pdftoppm", {"-r", "300", "-png", "-singlefile", "-f", QString::number(page),
                                "-l", QString::number(page), pdf, png});
        const QString found = toolOutput("zbarimg", {"-q", png + ".png"});
        const int first = (page - 1) * kPerSheet + 1;
        const int last = std::min(records, page * kPerSheet);
        for (int n = first; n <= last; ++n) {
            if (!found.contains(QString::fromStdString(samples::stockEan(n))))
                return QStringLiteral("record %1 not decoded on page %2").arg(n).arg(page);
        }
        if (found.count('\n') != last - first + 1)
            return QStringLiteral("page %1: %2 symbols").arg(page).arg(found.count('\n'));
    }
    return {};
}

void BM_BatchPrint(benchmark::State& state, Job& j) {
    const int records = static_cast<int>(state.range(0));
    const bool dbf = state.range(1) != 0;
    const QString data = dataFile(j, records, dbf);
    const QString pdf = j.dir.filePath(QStringLiteral("out%1%2.pdf").arg(records).arg(dbf));
    const QStringList args = {"print", dbf ? j.dbfTemplate : j.csvTemplate, "--data", data, "--out",
                              pdf};
    if (!runCli(args).ok) return state.SkipWithError("plenvo-cli print failed");
    if (const QString problem = verify(pdf, records); !problem.isEmpty())
        return state.SkipWithError(problem.toStdString().c_str());
    long peak = 0;
    for (auto _ : state) {
        const RunResult r = runCli(args);
        if (!r.ok) return state.SkipWithError("plenvo-cli print failed");
        state.SetIterationTime(r.seconds);
        peak = std::max(peak, r.peakKb);
    }
    state.counters["labels_per_s"] =
        benchmark::Counter(records, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    state.SetLabel(dbf ? "DBF" : "CSV");
}

}  // namespace
}  // namespace plenvo

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    plenvo::Job job;
    plenvo::makeTemplates(job);
    benchmark::RegisterBenchmark("BM_BatchPrint", plenvo::BM_BatchPrint, std::ref(job))
        ->ArgsProduct({{1000, 10000}, {1, 0}})
        ->ArgNames({"labels", "dbf"})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
