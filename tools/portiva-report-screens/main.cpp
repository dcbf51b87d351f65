// portiva-report-screens: pictures of the report output windows, for looking at them.
//
//   portiva-report-screens OUTDIR
//
// Makes a sales table and a list report (page header with title, column titles and a line, a
// group by branch with its sum, detail lines, "Seite n von m" in the page footer) and a label
// layout (3 × 8) in a temporary folder, shows the windows on the current display (run it under
// Xvfb, see scripts/report-output-screenshots) and writes PNGs into OUTDIR: the report preview
// in the runner's size over its 499 × 330 main window, the same preview enlarged at 100 %, the
// label preview in its own window, the report's browser and the label's browser. Exit code 0,
// 1 when a window cannot be shown or saved, 2 on bad usage.
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "runner/report/layout_writer.h"
#include "runner/report/output/qt_layout_engine.h"
#include "runner/report/output/qt_report_windows.h"
#include "runner/util/recording_user_interface.h"
#include "xbase/session/session.h"
#include "xbase/table/field_list.h"

namespace {

using namespace portiva::report;

const char* const kUsage =
    "Aufruf: portiva-report-screens AUSGABEORDNER\n"
    "Zeigt die Berichts-Vorschau, die Etiketten-Vorschau und die Tabellenansicht mit\n"
    "Beispieldaten und schreibt PNGs.\n";

// Stays true until a picture fails to save; main turns it into the exit code.
bool saved = true;

// Runs the event loop for about ms milliseconds, so that windows get shown and painted before a
// picture is taken. The short sleep keeps the wait from using a full processor core.
void settle(int ms = 250) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void shoot(const QString& file) {
    settle();
    // Window 0 means the whole screen, so the picture shows the windows as they lie over each
    // other. save() stands left of &&, so later pictures are still written after one has failed.
    saved = QGuiApplication::primaryScreen()->grabWindow(0).save(file) && saved;
}

// Positions and sizes are given in millimetres, with y counted from the top of the band. placeOn
// turns the band and y into the layout's own vertical position, so the band must already exist in
// l.
LayoutObject object(const Layout& l, ObjectKind kind, std::size_t band, double x, double y,
                    double w, double h) {
    LayoutObject o;
    o.kind = kind;
    o.left = x * kFruPerMm;
    o.top = l.placeOn(band, y * kFruPerMm);
    o.width = w * kFruPerMm;
    o.height = h * kFruPerMm;
    o.font = {"Arial", 10, 0, 0};
    return o;
}

LayoutObject text(const Layout& l, std::size_t band, double x, double y, const char* caption) {
    LayoutObject o = object(l, ObjectKind::Label, band, x, y, 60, 5);
    o.text = caption;
    return o;
}

LayoutObject field(const Layout& l, std::size_t band, double x, double y, double w,
                   const char* expression, const char* picture = "") {
    // A picture marks a numeric column here, so such a field is aligned right; a caller that wants
    // it left must set align afterwards.
    LayoutObject o = object(l, ObjectKind::Field, band, x, y, w, 5);
    o.expression = expression;
    o.picture = picture;
    if (*picture) o.align = Align::Right;
    return o;
}

Layout listReport() {
    Layout l = emptyReport();
    // The group and the header height come before the objects, because object() places each one on
    // the bands as they are at that moment. Adding the group also settles the band numbers used
    // below.
    l.addGroup("filiale", 8 * kFruPerMm, 9 * kFruPerMm);
    l.bands[0].height = 22 * kFruPerMm;
    // Bands: page header, group header, detail, group footer, page footer.
    LayoutObject title = text(l, 0, 10, 2, "Umsatzliste nach Filialen");
    title.font = {"Arial", 14, 1, 0};
    l.objects.push_back(title);
    l.objects.push_back(text(l, 0, 10, 14, "Artikel"));
    LayoutObject priceHead = text(l, 0, 130, 14, "Preis");
    // text() makes captions 60 mm wide; 40 mm gives this one the same span as the price and sum
    // fields, from 130 to 170 mm, so that the column lines up.
    priceHead.width = 40 * kFruPerMm;
    priceHead.picture = "@J";
    l.objects.push_back(priceHead);
    // A line of no height from 10 to 180 mm, 20 mm down in the 22 mm page header and so below the
    // column titles.
    LayoutObject rule = object(l, ObjectKind::Line, 0, 10, 20, 170, 0);
    rule.horizontal = true;
    l.objects.push_back(rule);
    LayoutObject branch = field(l, 1, 10, 1, 60, "'Filiale ' + filiale");
    branch.font.style = 1;
    l.objects.push_back(branch);
    l.objects.push_back(field(l, 2, 15, 0, 100, "artikel"));
    l.objects.push_back(field(l, 2, 130, 0, 40, "preis", "@Z 9,999.99"));
    // Uses the same expression and place as the detail price, but adds it up and starts again with
    // each group, so every branch shows its own total.
    LayoutObject sum = field(l, 3, 130, 1, 40, "preis", "@Z 9,999.99");
    sum.calculation = Calculation::Sum;
    sum.resetAt = reset::resetGroup(1);
    sum.font.style = 1;
    l.objects.push_back(sum);
    l.objects.push_back(text(l, 3, 15, 1, "Summe der Filiale"));
    l.objects.push_back(field(l, 4, 10, 2, 80,
                              "'Seite ' + LTRIM(STR(_PAGENO)) + ' von ' + LTRIM(STR(_PAGETOTAL))"));
    return l;
}

Layout priceLabels() {
    Layout l = emptyLabel();
    // Looks the detail band up by type instead of relying on its number in an empty label; without
    // one it falls back to band 0.
    const std::size_t detail = [&] {
        for (std::size_t i = 0; i < l.bands.size(); ++i)
            if (l.bands[i].type == BandType::Detail) return i;
        return std::size_t{0};
    }();
    LayoutObject name = field(l, detail, 3, 4, 60, "artikel");
    name.align = Align::Left;
    LayoutObject price = field(l, detail, 3, 14, 60, "preis", "@$ 9,999.99");
    price.font = {"Arial", 16, 1, 0};
    // Undoes the right alignment that field() sets because of the picture, so that the price
    // starts below the article name at 3 mm.
    price.align = Align::Left;
    // The frame reaches from 1 to 67 mm across and from 1 to 35 mm down, around both fields.
    LayoutObject frame = object(l, ObjectKind::Box, detail, 1, 1, 66, 34);
    frame.curvature = 10;
    l.objects.push_back(frame);
    l.objects.push_back(name);
    l.objects.push_back(price);
    return l;
}

// Creates the table at path and leaves it open as "umsatz" on its first record. The layouts'
// expressions use these field names, so a renamed field must change in both places.
void fillSales(xbase::Session& s, const std::string& path) {
    xbase::Table::create(s.fileSystem(), path,
                         xbase::parseFieldList("filiale C(3), artikel C(30), preis N(8,2)"), {},
                         true);
    xbase::WorkArea& a = s.use(path, "umsatz");
    const char* articles[] = {"Hemd kariert",    "Jeans Slim",  "Jacke gesteppt", "Pullover",
                              "Socken 3er-Pack", "Schal Wolle", "Bluse Seide",    "Rock Midi"};
    for (int i = 0; i < 30; ++i) {
        char branch[4];
        // Integer division gives ten records to a branch: i = 0 to 9 is "001", 10 to 19 "002", 20
        // to 29 "003". The records are thus written in branch order, which the group needs as no
        // index is set. The buffer holds three digits and the closing zero.
        std::snprintf(branch, sizeof branch, "%03d", 1 + i / 10);
        a.append({{"filiale", xbase::Value::character(branch)},
                  {"artikel", xbase::Value::character(articles[i % 8])},
                  {"preis", xbase::Value::numeric(9.95 + 7.5 * (i % 11), 2)}});
    }
    a.goTop();
}

// Shoots the modal window that opens next, then closes it.
void shootNextModal(const QString& file) {
    // Must be called before the window is opened: the modal window then runs its own event loop,
    // in which this timer fires, and closing it lets the caller go on. file is captured by value
    // because the caller's temporary string is gone by then.
    QTimer::singleShot(300, [file] {
        shoot(file);
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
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
    // Declared before the session, so that the session is destroyed first and the folder with its
    // table is removed after that.
    QTemporaryDir dir;
    xbase::Session session;
    const std::string folder = dir.path().toStdString() + "/";
    fillSales(session, folder + "umsatz.dbf");
    writeLayout(session.fileSystem(), folder + "umsatz.frx", listReport());
    writeLayout(session.fileSystem(), folder + "preise.lbx", priceLabels());

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("PORTIVA"));
    main.setFixedSize(499, 330);
    // The pictures show the whole screen, so a fixed place and size keep the main window the same
    // in each of them.
    main.move(0, 0);
    main.show();
    portiva::RecordingUserInterface ui;
    // The callback answers false without opening a dialog, so the run cannot stop at a choice of
    // printer.
    QtLayoutEngine engine(session, ui, &main, [](QPrinter&, QWidget*) { return false; });
    engine.setInteractive(true);
    // Shared with the callback below by reference: it names the next picture and, if it contains
    // "gross", asks for the enlarged window. It must be set before each preview call.
    QString next;
    engine.previewShown = [&](ReportPreview& preview) {
        if (next.contains("gross")) {
            preview.resize(1016, 760);  // as the user enlarges it (no window manager here)
            preview.setZoom(1.0);
        }
        shoot(out + "/" + next);
        // Closes the preview from inside the callback, so that the run goes on to the next picture
        // with nobody at the window.
        preview.close();
    };
    using portiva::FormSize;
    next = "berichts-vorschau.png";
    engine.preview({folder + "umsatz.frx", portiva::LayoutKind::Report, ""},
                   {portiva::kReportPreviewTitle, FormSize{491, 297}, true});
    next = "berichts-vorschau-gross.png";
    engine.preview({folder + "umsatz.frx", portiva::LayoutKind::Report, ""},
                   {portiva::kReportPreviewTitle, FormSize{491, 297}, true});
    next = "etiketten-vorschau.png";
    // The labels read the same work area as the report, so the record pointer is put back to the
    // first record.
    session.current().goTop();
    engine.preview({folder + "preise.lbx", portiva::LayoutKind::Label, ""},
                   {portiva::kLabelPreviewTitle, std::nullopt, true});

    QtReportWindows windows(&main, session, ui);
    windows.setInteractive(true);
    // The timer has to be running before browseTable opens its window, as nothing after that call
    // runs until the window is closed.
    shootNextModal(out + "/berichts-tabelle.png");
    windows.browseTable({"Report: umsatz ,   Alias: UMSATZ", FormSize{492, 296}});
    shootNextModal(out + "/etiketten-tabelle.png");
    windows.browseTable({"Label: preise ,   Alias: UMSATZ", FormSize{765, 486}});
    // ui records messages instead of showing them, so the collected lines are printed here, where
    // they can explain a missing window.
    for (const std::string& line : ui.texts("line"))
        std::fprintf(stderr, "%s\n", line.c_str());
    if (!saved) std::fputs("Ein Bild konnte nicht geschrieben werden.\n", stderr);
    return saved ? 0 : 1;
}
