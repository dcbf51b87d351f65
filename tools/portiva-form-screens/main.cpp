// portiva-form-screens: pictures of the example form file examples/forms/lager.ui.
//
//   portiva-form-screens OUTDIR
//   portiva-form-screens --screen FILE   (the whole display into FILE, e.g. Qt Designer)
//
// Makes a sample installation (stock table of 3000 records, branches) in a temporary folder,
// runs the form as a module does (`goApp.DoForm("lager")`) on the current display (run it under
// Xvfb, see scripts/forms-screenshots) and writes one PNG per state into OUTDIR: the form as it
// opens, sorted by article number with a search typed in, and with the branch list open.
// Exit code 0, 1 when the form cannot be shown, 2 on bad usage.
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <thread>

#include "runner/forms/basegrid.h"
#include "runner/forms/brow_title.h"
#include "runner/forms/example_form_run.h"
#include "runner/forms/grid_popup.h"
#include "widget_screens.h"

namespace {

const char* const kUsage =
    "Aufruf: portiva-form-screens AUSGABEORDNER\n"
    "        portiva-form-screens --screen DATEI\n"
    "Zeigt das Beispielformular lager.ui mit Beispieldaten und schreibt je Zustand ein PNG;\n"
    "mit --screen ein Bild des ganzen Bildschirms (etwa von Qt Designer).\n";

void settle(int ms = 200) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void shoot(QWidget& w, const QString& dir, const QString& name) {
    w.raise();
    settle();
    w.grab().save(dir + "/" + name + ".png");
    std::printf("%s/%s.png\n", qPrintable(dir), qPrintable(name));
}

int run(const QString& out) {
    using namespace portiva;
    testing::ExampleFormRun example(EXAMPLE_FORMS_DIR);
    QWidget* form = example.form;
    if (!form) return 1;
    auto* grid = form->findChild<basegrid*>("datagrid");
    auto* title = form->findChild<BrowTitle*>("browtitle");
    auto* picker = form->findChild<GridPopup*>("popFiliale");
    if (!grid || !title || !picker) return 1;
    shoot(*form, out, "lager");

    QTest::mouseClick(title->head(2), Qt::LeftButton);
    QTest::keyClicks(grid, "a-25");
    shoot(*form, out, "lager-sortiert-suche");

    picker->openList();
    QTest::keyClick(picker->list(), 'f');
    shoot(*form, out, "lager-filialliste");
    picker->closeList();
    return screens::shootInputClasses(example, out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool help =
        argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    const bool screen = argc == 3 && std::strcmp(argv[1], "--screen") == 0;
    if ((argc != 2 && !screen) || help) {
        std::fputs(kUsage, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    QApplication qapp(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--screen") == 0) {
        return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2]))
                   ? 0
                   : 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    return run(out);
}
