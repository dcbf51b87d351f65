// plenvo-cli sample: writes a ready demo template (70 × 36 mm labels, 3 × 8 on A4, a static
// text, two expressions and an EAN-13), built through the template store as the designer would;
// with --codes the second demo label of the same sheet, with a QR code of the product page and
// a GS1-128 of the article's GTIN and best-before date in place of the EAN-13.
#include <QFileInfo>
#include <cstdio>

#include "commands.h"
#include "designer/model/designer_context.h"
#include "designer/model/fake_printer_service.h"
#include "designer/model/message_port.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "designer/render/symbology.h"
#include "stderr_message_port.h"

namespace plenvo::cli {
namespace {

std::int32_t mm(double v) {
    return inchToUnits(v / kMmPerInch);
}

void addText(TDataServer& store, tItemDat& d, int action, const QString& text, double x, double y,
             double width, int size, int style = 0, int alignment = 0) {
    d = tItemDat{};
    d.setAlignment(alignment);
    d.action = static_cast<std::uint8_t>(action);
    d.text = text;
    d.fname = "Arial";
    d.fsize = size;
    d.fstyle = static_cast<std::uint8_t>(style);
    d.posx = mm(x);
    d.posy = mm(y);
    d.sizex = mm(width);
    d.sizey = mm(size * 0.45);
    store.AppendItem();
}

void addEan13(TDataServer& store, tItemDat& d) {
    d = tItemDat{};
    d.action = acBarcode;
    d.text = "artikel.ean";
    d.setBarcodeType(bcEan13);
    d.len = 13;
    d.fwidth = 130;  // narrow module 0.33 mm
    d.posx = mm(8);
    d.posy = mm(17);
    d.sizey = mm(15);
    d.sizex = 95 * d.fwidth;
    store.AppendItem();
}

// A code of modules at (x, y) mm, its box the symbol of its content with the quiet zones, as the
// barcode dialog sizes it.
void addModules(TDataServer& store, tItemDat& d, int type, const QString& content, int option,
                double x, double y, double moduleMm, double barHeightMm, bool text) {
    d = tItemDat{};
    d.action = acBarcode;
    d.text = content;
    d.setBarcodeType(type);
    d.fsize = option;
    d.fwidth = static_cast<std::int16_t>(mm(moduleMm));
    d.flags = text ? flag::kBarcodeText : 0;
    const ModuleSymbol symbol =
        EncodeModules(*FindSymbology(type)->modules, option, content.toUtf8().toStdString());
    const SymbolExtent e =
        ModuleExtent(symbol, unitsToInch(d.fwidth), barHeightMm / kMmPerInch, text);
    d.posx = mm(x);
    d.posy = mm(y);
    d.setSizexInch(e.along);
    d.setSizeyInch(e.across);
    store.AppendItem();
}

}  // namespace

int runSample(const QStringList& given) {
    QStringList args = given;
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    const bool codes = args.removeAll(QStringLiteral("--codes")) > 0;
    if (args.size() != 1 || args[0].startsWith('-')) {
        return usageError(QStringLiteral("sample erwartet genau einen Dateinamen"));
    }
    if (QFileInfo::exists(args[0]) && !force) {
        std::fprintf(stderr, "Datei %s gibt es schon; mit --force wird sie überschrieben.\n",
                     qPrintable(args[0]));
        return 1;
    }
    StderrMessagePort messages;
    FakePrinterService printers;
    DesignerContext ctx(messages, printers);
    TDataServer& store = ctx.dataServer();
    tPageDat& page = ctx.pageDat();
    store.NewTemplate();
    page.width = mm(70);
    page.height = mm(36);
    page.across = 3;
    page.down = 8;
    page.tmargin = mm(4.5);
    page.flags = flag::kLayoutCutPreview;

    tItemDat& d = ctx.itemDat();
    addText(store, d, acStaticText, QString::fromUtf8("Zedor Märkte"), 3, 2, 40, 8,
            fontstyle::kBold);
    addText(store, d, acExpression, "artikel.artikelnr", 3, 7, 30, 9);
    addText(store, d, acExpression, "artikel.vkpreis", 36, 7, 30, 12, fontstyle::kBold, 2);
    if (codes) {
        // The contents stand for themselves without data, and a table's engine reads the
        // bracketed parts as texts, so they show on every label.
        addModules(store, d, bcGs1_128, QStringLiteral("[01]04006381333931[15]271231"), 0, 2, 14,
                   0.25, 14, true);
        addModules(store, d, bcQrCode, QStringLiteral("https://zedor.example/artikel"), 2, 55, 14,
                   0.33, 0, false);
    } else {
        addEan13(store, d);
    }

    if (!store.SaveTemplate(args[0])) return 1;
    std::printf("%s\n", qPrintable(QFileInfo(args[0]).absoluteFilePath()));
    return 0;
}

}  // namespace plenvo::cli
