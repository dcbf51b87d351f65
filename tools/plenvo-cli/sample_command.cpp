// plenvo-cli sample: writes a ready demo template (70 × 36 mm labels, 3 × 8 on A4, a static
// text, two expressions and an EAN-13), built through the template store as the designer would.
#include <QFileInfo>
#include <cstdio>

#include "commands.h"
#include "designer/model/designer_context.h"
#include "designer/model/fake_printer_service.h"
#include "designer/model/message_port.h"
#include "designer/model/units.h"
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

}  // namespace

int runSample(const QStringList& given) {
    QStringList args = given;
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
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
    addEan13(store, d);

    if (!store.SaveTemplate(args[0])) return 1;
    std::printf("%s\n", qPrintable(QFileInfo(args[0]).absoluteFilePath()));
    return 0;
}

}  // namespace plenvo::cli
