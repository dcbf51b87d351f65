// Screenshots of the preview window and the printer setup dialog, for looking at their layout.
//
// Usage: designer_output_screenshots OUTDIR. Builds a demo sheet (3 × 8 labels of 70 × 36 mm
// with a text, an article number, a price and an EAN-13, filled from a few demo records), opens
// the preview on it, once as it opens, once with two positions marked and once on its second
// sheet zoomed in (with scroll bars), and the printer setup
// dialog, and saves each window as OUTDIR/<name>.png. Meant to run under a real X server
// (take_screenshots.sh starts one with xvfb-run); the program never waits for a person.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>

#include "designer/automation/automation_provider.h"
#include "designer/model/designer_context.h"
#include "designer/model/fake_printer_service.h"
#include "designer/model/message_port.h"
#include "designer/model/template_columns.h"
#include "designer/output/lab_printer.h"
#include "designer/output/preview_form.h"
#include "designer/output/print_dialog.h"
#include "designer/output/print_target.h"
#include "designer/output/prn_setup_dlg.h"

namespace plenvo {
namespace {

// Demo articles, one a label.
class DemoRecords : public AutomationProvider {
  public:
    // 60 articles: three sheets of 3 × 8 labels, the last one half full.
    bool FireGetFirst() override { return (current_ = 0), true; }
    bool FireGetNext() override { return ++current_ < kCount; }
    bool FireGetEof() override { return current_ >= kCount - 1; }
    QString FireGetExpr(const QString& expression) override {
        const int n = current_ + 1;
        if (expression == "artikel.artikelnr") return QStringLiteral("Art.-Nr. %1").arg(40100 + n);
        if (expression == "artikel.vkpreis") return QStringLiteral("%1,95 €").arg(n + 9);
        if (expression == "artikel.ean") return QStringLiteral("40123456%1").arg(10000 + n);
        return expression;
    }
    QString FireEditExpr(const QString& e) override { return e; }

  private:
    static constexpr int kCount = 60;
    int current_ = 0;
};

class NoDialog : public PrintDialogPort {
  public:
    std::optional<PrintChoice> exec() override { return std::nullopt; }
};

class NoTarget : public PrintTarget {
  public:
    bool isPrinting() const override { return false; }
    void setDocName(const QString&) override {}
    bool beginJob(QPainter&) override { return false; }
    bool newPage() override { return false; }
    bool endJob(QPainter&) override { return true; }
};

void addElement(DesignerContext& ctx, int action, const QString& text, double x, double y, double w,
                double h, int size, bool bold) {
    tItemDat& d = ctx.itemDat();
    d = tItemDat{};
    d.action = static_cast<std::uint8_t>(action);
    d.text = text;
    d.setPosxInch(x);
    d.setPosyInch(y);
    d.setSizexInch(w);
    d.setSizeyInch(h);
    if (action == acBarcode) {
        d.setBarcodeType(bcEan13);
        d.len = 13;
        d.fwidth = 130;
        d.flags = flag::kBarcodeCheck;
    } else {
        d.fname = "Arial";
        d.fsize = size;
        d.fstyle = bold ? fontstyle::kBold : 0;
    }
    ctx.dataServer().AppendItem();
}

void demoSheet(DesignerContext& ctx) {
    ctx.dataServer().NewTemplate();
    tPageDat& page = ctx.pageDat();
    page.width = 27559;
    page.height = 14173;
    page.across = 3;
    page.down = 8;
    page.flags = flag::kLayoutCutPreview;
    addElement(ctx, acStaticText, QString::fromUtf8("Zedor Märkte"), 0.12, 0.08, 1.5, 0.14, 8,
               true);
    addElement(ctx, acExpression, "artikel.artikelnr", 0.12, 0.28, 1.2, 0.16, 9, false);
    addElement(ctx, acExpression, "artikel.vkpreis", 1.4, 0.26, 1.2, 0.22, 12, true);
    addElement(ctx, acBarcode, "artikel.ean", 0.32, 0.62, 1.24, 0.6, 0, false);
}

bool save(QWidget& w, const QString& dir, const char* name) {
    const QString file = QDir(dir).filePath(QString::fromLatin1(name) + ".png");
    if (w.grab().save(file)) {
        std::printf("%s\n", qPrintable(file));
        return true;
    }
    std::fprintf(stderr, "%s: cannot write\n", qPrintable(file));
    return false;
}

}  // namespace
}  // namespace plenvo

int main(int argc, char** argv) {
    using namespace plenvo;
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: designer_output_screenshots OUTDIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    RecordingMessagePort messages;
    FakePrinterService printers({"Etikettendrucker", "Büro"});
    DesignerContext ctx(messages, printers);
    demoSheet(ctx);
    DemoRecords records;
    ctx.dataConnect().Use(records);
    NoDialog dialog;
    NoTarget target;
    TLabPrinter printer(ctx, target, dialog);

    int failures = 0;
    TPreviewForm preview(ctx, printer);
    preview.show();
    preview.activateWindow();
    if (!QTest::qWaitForWindowActive(&preview)) std::fprintf(stderr, "preview not active\n");
    QTest::qWait(300);
    failures += !save(preview, dir, "preview");
    for (int column : {1, 2}) {
        const QPoint at(static_cast<int>((column - 0.5) * 2.7559 * preview.DpiX * preview.Zoom),
                        static_cast<int>(0.5 * 1.4173 * preview.DpiY * preview.Zoom));
        QTest::mouseClick(preview.Image1, Qt::LeftButton, Qt::ControlModifier, at);
    }
    QTest::qWait(100);
    failures += !save(preview, dir, "preview_marked");
    // The second of three sheets, zoomed in twice: the scroll box shows its scroll bars.
    preview.NextPage();
    preview.ZoomIn();
    preview.ZoomIn();
    QTest::qWait(200);
    failures += !save(preview, dir, "preview_sheet2_zoomed");
    preview.close();

    ctx.prnDat().storePrinter = true;
    ctx.prnDat().pauseEachPage = true;
    TPrnSetupDlg setup(ctx, [](QWidget*) {});
    setup.show();
    QTest::qWait(300);
    failures += !save(setup, dir, "printer_setup");
    return failures == 0 ? 0 : 1;
}
