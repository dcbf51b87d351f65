// Rendering throughput: one A4 sheet of 3 × 8 labels of 70 × 36 mm, each with two static texts,
// two expressions and an EAN-13 from the record source, drawn by the painter into a 300-dpi image
// and into PDF (a one-sheet document each time, and sheets added to one long document); and the
// same sheet with a QR code of a product page per label in place of the EAN-13, image and PDF,
// to compare with it in the same run.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include "designer/automation/automation_provider.h"
#include "designer/model/designer_context.h"
#include "designer/model/fake_printer_service.h"
#include "designer/model/message_port.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "designer/render/barcode_encoder.h"
#include "designer/render/painter.h"
#include "designer/source/csv_records.h"

namespace plenvo {
namespace {

constexpr int kDpi = 300;

// Endless records: article number, price and a valid EAN-13 that change with every record.
class EndlessRecords : public AutomationProvider {
  public:
    bool FireGetFirst() override { return n_ = 0, true; }
    bool FireGetNext() override { return ++n_, true; }
    bool FireGetEof() override { return false; }
    QString FireGetExpr(const QString& e) override {
        if (e == "url") return QStringLiteral("https://zedor.example/artikel/%1").arg(100000 + n_);
        if (e == "artikelnr") return QString::number(100000 + n_);
        if (e == "vkpreis")
            return QStringLiteral("%1,%2").arg(1 + n_ % 98).arg(n_ % 100, 2, 10, QChar('0'));
        const std::string d12 = DigitsOnly("400" + std::to_string(1234567 + n_ * 7919), 12);
        return QString::fromStdString(d12 + CheckDigit(d12));
    }
    QString FireEditExpr(const QString& e) override { return e; }

  private:
    long n_ = 0;
};

std::int32_t mm(double v) {
    return inchToUnits(v / kMmPerInch);
}

// The code on every label.
enum class Code { Ean13, Qr };

struct Sheet {
    RecordingMessagePort messages;
    FakePrinterService printers;
    DesignerContext ctx{messages, printers};
    EndlessRecords records;

    explicit Sheet(Code code = Code::Ean13) {
        ctx.dataServer().NewTemplate();
        tPageDat& page = ctx.pageDat();
        page.width = mm(70);
        page.height = mm(36);
        page.across = 3;
        page.down = 8;
        page.tmargin = mm(4.5);
        page.flags = flag::kLayoutCutPrint;
        text(acStaticText, QString::fromUtf8("Zedor Märkte"), 3, 2, 8, fontstyle::kBold);
        text(acStaticText, "Preis:", 36, 2, 8, 0);
        text(acExpression, "artikelnr", 3, 7, 9, 0);
        text(acExpression, "vkpreis", 36, 7, 12, fontstyle::kBold);
        tItemDat& d = ctx.itemDat();
        d = tItemDat{};
        d.action = acBarcode;
        d.posx = mm(8);
        d.posy = mm(17);
        if (code == Code::Ean13) {
            d.text = "ean";
            d.setBarcodeType(bcEan13);
            d.len = 13;
            d.fwidth = 130;
            d.sizey = mm(15);
            d.sizex = 95 * d.fwidth;
        } else {
            // Version 3 (29 modules) at level M for these addresses, with its quiet zone.
            d.text = "url";
            d.setBarcodeType(bcQrCode);
            d.fsize = 2;
            d.fwidth = 50;  // module 0.127 mm
            d.sizex = d.sizey = 37 * d.fwidth;
        }
        ctx.dataServer().AppendItem();
        ctx.dataConnect().Use(records);
    }
    void text(int action, const QString& value, double x, double y, int size, int style) {
        tItemDat& d = ctx.itemDat();
        d = tItemDat{};
        d.action = static_cast<std::uint8_t>(action);
        d.text = value;
        d.fname = "Arial";
        d.fsize = size;
        d.fstyle = static_cast<std::uint8_t>(style);
        d.posx = mm(x);
        d.posy = mm(y);
        d.sizex = mm(30);
        d.sizey = mm(size * 0.45);
        ctx.dataServer().AppendItem();
    }
    // One sheet; false when the records ran out on it.
    bool draw(QPainter& canvas, tPainter& painter) {
        painter.Setup(canvas, 1.0);
        painter.CutMarks = true;
        return painter.DrawPage();
    }
};

void setRate(benchmark::State& state) {
    state.counters["sheets/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["labels/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 24,
                                                    benchmark::Counter::kIsRate);
}

void sheetToImage(benchmark::State& state, Code code) {
    Sheet sheet(code);
    QImage image(roundHalfEven(8.2677 * kDpi), roundHalfEven(11.6929 * kDpi), QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(roundHalfEven(kDpi / 0.0254)));
    image.setDotsPerMeterY(image.dotsPerMeterX());
    tPainter painter(sheet.ctx);
    for (auto _ : state) {
        QPainter canvas(&image);
        sheet.draw(canvas, painter);
        benchmark::DoNotOptimize(image.constBits());
    }
    setRate(state);
}
void BM_SheetToImage300Dpi(benchmark::State& state) {
    sheetToImage(state, Code::Ean13);
}
void BM_QrSheetToImage300Dpi(benchmark::State& state) {
    sheetToImage(state, Code::Qr);
}
BENCHMARK(BM_SheetToImage300Dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QrSheetToImage300Dpi)->Unit(benchmark::kMillisecond);

QPdfWriter& a4(QPdfWriter& pdf) {
    pdf.setResolution(kDpi);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    return pdf;
}

void sheetToPdfDocument(benchmark::State& state, Code code) {
    Sheet sheet(code);
    tPainter painter(sheet.ctx);
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&out);
        QPainter canvas(&a4(pdf));
        sheet.draw(canvas, painter);
        canvas.end();
        bytes = out.size();
    }
    setRate(state);
    state.counters["pdf bytes"] = static_cast<double>(bytes);
}
void BM_SheetToPdfDocument(benchmark::State& state) {
    sheetToPdfDocument(state, Code::Ean13);
}
void BM_QrSheetToPdfDocument(benchmark::State& state) {
    sheetToPdfDocument(state, Code::Qr);
}
BENCHMARK(BM_SheetToPdfDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QrSheetToPdfDocument)->Unit(benchmark::kMillisecond);

void BM_SheetAddedToPdf(benchmark::State& state) {
    Sheet sheet;
    tPainter painter(sheet.ctx);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    QPainter canvas(&a4(pdf));
    bool first = true;
    for (auto _ : state) {
        if (!first) pdf.newPage();
        first = false;
        sheet.draw(canvas, painter);
    }
    canvas.end();
    setRate(state);
    state.counters["pdf bytes/sheet"] =
        static_cast<double>(out.size()) /
        static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_SheetAddedToPdf)->Unit(benchmark::kMillisecond);

// The records of the comparison data (artikelnr, vkpreis, ean), as its generator writes them.
QByteArray comparisonCsv(int count) {
    QByteArray csv = "artikelnr,vkpreis,ean\n";
    for (int i = 0; i < count; ++i) {
        const std::string d12 =
            "400" + QStringLiteral("%1").arg(1234567 + i * 7919, 9, 10, QChar('0')).toStdString();
        const int cents = 199 + (i * 37) % 9800;
        csv += QStringLiteral("%1,\"%2,%3\",%4\n")
                   .arg(100000 + i)
                   .arg(cents / 100)
                   .arg(cents % 100, 2, 10, QChar('0'))
                   .arg(QString::fromStdString(d12 + CheckDigit(d12)))
                   .toUtf8();
    }
    return csv;
}

// A whole batch: the CSV file's records read and printed sheet after sheet into one PDF, as many
// sheets as the records fill, the end of the records asked before every further sheet.
void BM_CsvRecordsToPdf(benchmark::State& state) {
    const QByteArray csv = comparisonCsv(static_cast<int>(state.range(0)));
    Sheet sheet;
    int sheets = 0;
    for (auto _ : state) {
        CsvRecords records;
        records.parse(csv, nullptr);
        sheet.ctx.dataConnect().Use(records);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&out);
        QPainter canvas(&a4(pdf));
        tPainter painter(sheet.ctx);
        painter.Started = false;
        sheets = 0;
        for (bool more = true; more; ++sheets) {
            if (sheets > 0) pdf.newPage();
            more = sheet.draw(canvas, painter) && !sheet.ctx.dataConnect().GetEof();
        }
        canvas.end();
    }
    state.counters["sheets"] = sheets;
    state.counters["labels/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CsvRecordsToPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace plenvo

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
