// Screenshots of the designer's main window, for looking at it (not a test): a template of
// rotated texts, aligned expressions and barcodes with a selected element, and the list view.
// Run by take_main_screenshots.sh under Xvfb; writes PNG files into the folder given.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "designer/model/designer_context.h"
#include "designer/model/fake_printer_service.h"
#include "designer/model/prog_globals.h"
#include "designer/model/units.h"
#include "designer/ui/barcode_form.h"
#include "designer/ui/design_picture.h"
#include "designer/ui/designer_dialogs.h"
#include "designer/ui/element_font.h"
#include "designer/ui/main_form.h"
#include "designer/ui/qt_message_port.h"
#include "designer/ui/tool_icons.h"

namespace plenvo {
namespace {

// Stands in for the real dialogs, which the screenshots don't need; every operation returns at
// once.
class NoDialogs : public DesignerDialogs {
  public:
    bool ExecTextDialog(bool) override { return false; }
    bool ExecExprDialog(bool) override { return false; }
    bool ExecBarcodeDialog(bool) override { return false; }
    bool ExecGraphicDialog(bool) override { return false; }
    bool ExecPictureDialog(bool) override { return false; }
    bool ExecPageDialog(bool) override { return false; }
    void ShowPreview() override {}
    void PrintLabels() override {}
    void ShowPrinterSetup() override {}
    void ShowAbout() override {}
};

class NoFiles : public FileDialogPort {
  public:
    QString openName(QWidget*, const QString&) override { return {}; }
    QString saveName(QWidget*, const QString&, const QString&) override { return {}; }
};

double mmToInch(double mm) {
    return mm / kMmPerInch;
}

// A text element as the text dialogs write it: sizes measured on the screen of `canvas`.
void addText(DesignerContext& ctx, const QWidget& canvas, int kind, const QString& text, double xMm,
             double yMm, int orient, int points, int style = 0, double widthMm = 0, int align = 0) {
    // The context's shared item record, which AppendItem() takes no argument for; it is reset
    // first so that no field of the element before carries over.
    tItemDat& d = ctx.itemDat();
    d = tItemDat{};
    d.action = static_cast<std::uint8_t>(kind);
    d.text = text;
    const ElementFont font{QStringLiteral("Arial"), points, 0, static_cast<std::uint8_t>(style), 0};
    font.writeTo(d);
    d.orient = static_cast<std::uint8_t>(orient);
    const QSizeF extent = measureText(canvas, font, text);
    // A width of 0 means as wide as the measured text. Expressions pass a box width instead, which
    // leaves room for the alignment to show.
    const double along = widthMm > 0 ? mmToInch(widthMm) : extent.width();
    // Orientations 1 and 3 are the quarter turns, where the length along the text becomes the
    // vertical size and the line height the horizontal one.
    const bool turned = orient == 1 || orient == 3;
    d.setSizexInch(turned ? extent.height() : along);
    d.setSizeyInch(turned ? along : extent.height());
    d.setPosxInch(mmToInch(xMm));
    d.setPosyInch(mmToInch(yMm));
    if (kind == acExpression) d.setAlignment(align);
    ctx.dataServer().AppendItem();
}

void addBarcode(DesignerContext& ctx, int type, const QString& text, double xMm, double yMm,
                int orient, double heightMm) {
    tItemDat& d = ctx.itemDat();
    d = tItemDat{};
    d.action = acBarcode;
    d.setBarcodeType(type);
    d.text = text;
    const Symbology& s = *FindSymbology(type);
    const int n = s.digits(static_cast<int>(text.size()));
    const double narrow = 0.0147, ratio = 2.5;  // two screen pixels at zoom √2
    // Ten times the wide-to-narrow ratio, so it has to change together with `ratio` (2.5 gives
    // 25); symbologies without a ratio get 0.
    d.fsize = s.hasRatio ? 25 : 0;
    d.len = static_cast<std::int16_t>(n);
    d.fwidth = static_cast<std::int16_t>(roundHalfEven(narrow * kUnitsPerInch));
    d.orient = static_cast<std::uint8_t>(orient);
    const double length = SymbolLength(type, n, narrow, ratio);
    const bool turned = orient == 1 || orient == 3;
    // The bar height is given and the length computed from the symbology. For the turned Code 39
    // below, the 7 mm height becomes the horizontal size and the length the vertical one.
    d.setSizexInch(turned ? mmToInch(heightMm) : length);
    d.setSizeyInch(turned ? length : mmToInch(heightMm));
    d.setPosxInch(mmToInch(xMm));
    d.setPosyInch(mmToInch(yMm));
    ctx.dataServer().AppendItem();
}

// Fills the context's page and item records, saves them as a template and returns its path.
// `canvas` is the widget whose screen the texts are measured on.
QString writeTemplate(DesignerContext& ctx, const QWidget& canvas, const QString& path) {
    TDataServer& store = ctx.dataServer();
    store.NewTemplate();
    tPageDat& page = ctx.pageDat();
    page.width = inchToUnits(mmToInch(80));
    page.height = inchToUnits(mmToInch(50));
    page.across = 2;
    page.down = 5;
    addText(ctx, canvas, acStaticText, QString::fromUtf8("Zedor Märkte"), 12, 2, 0, 11,
            fontstyle::kBold);
    addText(ctx, canvas, acStaticText, QStringLiteral("Sonderpreis"), 2, 47, 1, 9);
    addText(ctx, canvas, acStaticText, QStringLiteral("Aktion"), 78, 2, 3, 9, fontstyle::kItalic);
    // The three expressions carry alignment 0, 1 and 2 in boxes of 30, 50 and 40 mm, all wider
    // than a measured width would need to be given.
    addText(ctx, canvas, acExpression, QStringLiteral("artikel.artikelnr"), 12, 8, 0, 8, 0, 30, 0);
    addText(ctx, canvas, acExpression, QStringLiteral("artikel.bezeichnung"), 12, 12, 0, 9, 0, 50,
            1);
    addText(ctx, canvas, acExpression, QStringLiteral("artikel.vkpreis"), 30, 17, 0, 14,
            fontstyle::kBold, 40, 2);
    addBarcode(ctx, bcEan13, QStringLiteral("4006381333931"), 12, 26, 0, 14);
    addBarcode(ctx, bcCode39, QStringLiteral("P42"), 70, 47, 1, 7);
    store.SaveTemplate(path);
    // Closing the data set and resetting the page record leave nothing of the template in these
    // places, so OpenTemplate has to bring it back from the file.
    store.ClientDataSet.close();
    page = tPageDat{};
    return path;
}

// Renders the widget with its children into a pixmap; the result is false when the file can't be
// written, and the caller turns that into the exit code.
bool save(QWidget& w, const QString& path) {
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "geschrieben:" : "FEHLER:", qPrintable(path));
    return ok;
}

}  // namespace
}  // namespace plenvo

// Exit code 2 means a wrong number of arguments, 1 a window, template or picture that failed, and
// 0 that all three pictures were written.
int main(int argc, char** argv) {
    using namespace plenvo;
    QApplication app(argc, argv);
    plenvo::useDesktopIconTheme();
    // Checked after QApplication is built, which removes the options Qt itself understands from
    // argc and argv; with "-platform xcb DIR" argc is still 2 here.
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: %s ZIELORDNER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    // Holds the template and the settings path, and is deleted with its contents at the end, so
    // only the pictures remain.
    QTemporaryDir tmp;
    QtMessagePort messages;
    FakePrinterService printers;
    DesignerContext ctx(messages, printers);
    tProgGlobals settings(tmp.filePath("plenvo"), tmp.path());
    NoDialogs dialogs;
    NoFiles files;
    TMainForm form(ctx, settings, dialogs, files, {});
    form.show();
    // The template is measured and opened only once the window is really on the screen.
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    const QString path = writeTemplate(ctx, form, tmp.filePath("ARTIKEL.PLV"));
    if (!form.OpenTemplate(path)) return 1;
    // Runs the event loop for a moment so that pending layout and paint events are handled before
    // the window is grabbed.
    QTest::qWait(100);
    bool ok = save(form, out.filePath("main_window.png"));
    // Select the right-aligned price (its box's top-left corner lies at 30 mm, 17 mm).
    const DesignMetrics& m = ctx.metrics();
    // Aims 1 mm inside the box in both directions. Millimetres become inches, then pixels by dpi
    // and zoom: at 96 dpi and zoom √2, 31 mm and 18 mm give the point (166, 96).
    const QPoint at(qRound((31 / kMmPerInch) * m.DesignDpiX * m.DesignZoom),
                    qRound((18 / kMmPerInch) * m.DesignDpiY * m.DesignZoom));
    QWidget* picture = form.DesignFrame()->picture();
    QTest::mouseClick(picture, Qt::LeftButton, {}, at);
    QTest::mouseMove(picture, at);
    QTest::qWait(100);
    // save() stands to the left of && so that this picture is still taken when an earlier one
    // failed.
    ok = save(form, out.filePath("main_window_selected.png")) && ok;
    form.ViewList();
    QTest::qWait(100);
    ok = save(form, out.filePath("main_window_list.png")) && ok;
    // Clears the modified mark so that the program can't end on a save question.
    ctx.dataServer().Modified = false;
    return ok ? 0 : 1;
}
