// portiva-layout-screens: pictures of the report and label layout designer, for looking at
// its texts, rulers and bands.
//
//   portiva-layout-screens OUTDIR
//
// Makes a list report (page header with column titles and a line, a group by branch, detail
// fields, a page footer with the page number) and a label layout (3 × 8 on A4 with name, price
// and a frame) in a temporary folder over a small article table, opens the designer on each on
// the current display (run it under Xvfb, see scripts/layout-designer-screenshots) and writes
// PNGs into OUTDIR: the report designer, the same with the expression builder open, the label
// designer, and the same with the page setup open. Exit code 0, 1 when a layout cannot be
// opened, 2 on bad usage.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "runner/report/designer/design_scene.h"
#include "runner/report/designer/design_units.h"
#include "runner/report/designer/expression_builder.h"
#include "runner/report/designer/layout_designer.h"
#include "runner/report/designer/page_setup_dialog.h"
#include "runner/report/layout_writer.h"
#include "xbase/file/file.h"
#include "xbase/functions/functions.h"
#include "xbase/session/session.h"

namespace {

using namespace portiva::report;
using namespace portiva::report::designer;

const char* const kUsage =
    "Aufruf: portiva-layout-screens AUSGABEORDNER\n"
    "Zeigt den Berichts- und den Etiketten-Designer mit Beispiel-Layouts und schreibt PNGs.\n";

void settle(int ms = 200) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool shoot(const QString& file) {
    settle();
    return QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

double mm(double v) {
    return std::round(mmToFru(v));
}

LayoutObject at(const Layout& l, DesignKind kind, std::size_t band, double x, double y, double w,
                double h) {
    LayoutObject o = newObject(l, kind);
    o.left = mm(x);
    o.top = l.placeOn(band, mm(y));
    o.width = mm(w);
    o.height = mm(h);
    o.horizontal = w >= h;
    return o;
}

Layout listReport() {
    Layout l = emptyReport();
    l.addGroup("artikel.filiale", mm(8), mm(8));
    // Bands: page header, group header, detail, group footer, page footer.
    auto title = at(l, DesignKind::Label, 0, 10, 3, 80, 7);
    title.text = "Artikelliste nach Filialen";
    title.font = {"Arial", 14, 1, 0};
    l.objects.push_back(title);
    const char* heads[] = {"Artikel-Nr.", "Bezeichnung", "Preis"};
    const double xs[] = {10, 40, 140};
    for (int i = 0; i < 3; ++i) {
        auto h = at(l, DesignKind::Label, 0, xs[i], 13, 30, 5);
        h.text = heads[i];
        h.font.style = 1;
        l.objects.push_back(h);
    }
    l.objects.push_back(at(l, DesignKind::Line, 0, 10, 19, 160, 0));
    auto group = at(l, DesignKind::Field, 1, 10, 2, 60, 5);
    group.expression = "\"Filiale \" + artikel.filiale";
    l.objects.push_back(group);
    const char* fields[] = {"artikel.identnr", "artikel.name", "artikel.preis"};
    const double widths[] = {25, 95, 25};
    for (int i = 0; i < 3; ++i) {
        auto f = at(l, DesignKind::Field, 2, xs[i], 0.5, widths[i], 4.5);
        f.expression = fields[i];
        if (i == 2) f.picture = "@Z 9,999.99", f.align = Align::Right;
        l.objects.push_back(f);
    }
    auto sum = at(l, DesignKind::Field, 3, 140, 1, 25, 5);
    sum.expression = "artikel.preis";
    sum.calculation = Calculation::Sum;
    sum.resetAt = reset::resetGroup(1);
    sum.align = Align::Right;
    l.objects.push_back(sum);
    l.objects.push_back(at(l, DesignKind::Box, 3, 138, 0.5, 29, 6));
    auto page = at(l, DesignKind::Field, 4, 150, 5, 30, 5);
    page.expression = "\"Seite \" + LTRIM(STR(_PAGENO))";
    l.objects.push_back(page);
    return l;
}

Layout labelLayout() {
    Layout l = emptyLabel();
    auto name = at(l, DesignKind::Field, 2, 4, 4, 60, 6);
    name.expression = "artikel.name";
    name.font = {"Arial", 12, 1, 0};
    l.objects.push_back(name);
    auto price = at(l, DesignKind::Field, 2, 4, 14, 40, 8);
    price.expression = "artikel.preis";
    price.picture = "@$ 9,999.99";
    price.font = {"Arial", 16, 1, 0};
    l.objects.push_back(price);
    l.objects.push_back(at(l, DesignKind::Box, 2, 2, 2, 66, 32));
    auto number = at(l, DesignKind::Field, 2, 4, 26, 40, 5);
    number.expression = "artikel.identnr";
    l.objects.push_back(number);
    return l;
}

std::unique_ptr<LayoutDesigner> openDesigner(xbase::FileSystem& fs, const std::string& path,
                                             const QString& title, QSize size,
                                             const ExpressionSources& sources) {
    DesignerSetup setup;
    setup.path = path;
    setup.title = title;
    setup.size = size;
    setup.sources = sources;
    auto d = std::make_unique<LayoutDesigner>(fs, std::move(setup));
    if (!d->load()) return nullptr;
    d->move(0, 0);
    d->show();
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    xbase::PosixFileSystem fs;
    writeLayout(fs, base + "artliste.frx", listReport());
    writeLayout(fs, base + "regal.lbx", labelLayout());
    xbase::Table::create(fs, base + "artikel.dbf",
                         {{"IDENTNR", 'C', 8},
                          {"NAME", 'C', 30},
                          {"PREIS", 'N', 10, 2},
                          {"FILIALE", 'C', 3},
                          {"WG", 'C', 3}});
    auto builtins = xbase::makeBuiltinRegistry();
    xbase::Session session(nullptr, builtins.get());
    const ExpressionSources sources =
        expressionSources(&session.use(base + "artikel.dbf"), *builtins);

    auto report =
        openDesigner(fs, base + "artliste.frx", QStringLiteral("Berichts-Designer: artliste"),
                     QSize(1016, 686), sources);
    if (!report) return 1;
    report->scene().selectIds({7});
    bool ok = shoot(out + "/designer-report.png");
    ExpressionBuilder builder(sources, report.get());
    builder.setExpression(QStringLiteral("\"Seite \" + LTRIM(STR(_PAGENO)"));
    builder.show();
    builder.move(260, 160);
    settle();
    builder.check();  // the missing bracket: the builder says where
    ok = shoot(out + "/designer-report-expression.png") && ok;
    builder.hide();
    report->close();

    auto label = openDesigner(fs, base + "regal.lbx",
                              QString::fromStdString("Etiketten-Designer: " + base + "regal.lbx"),
                              QSize(765, 412), sources);
    if (!label) return 1;
    ok = shoot(out + "/designer-label.png") && ok;
    PageSetupDialog page(label.get());
    page.setSetup(pageChoices(label->document().layout().page));
    page.show();
    page.move(330, 90);
    ok = shoot(out + "/designer-label-pagesetup.png") && ok;
    std::printf("%s\n", ok ? "Bilder geschrieben." : "Bilder nicht geschrieben.");
    return ok ? 0 : 1;
}
