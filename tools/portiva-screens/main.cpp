// portiva-screens: pictures of the runner's windows, for looking at their texts and sizes.
//
//   portiva-screens OUTDIR [ANIMATION.gif]
//
// Shows each window of the runner with sample German texts on the current display (run it
// under Xvfb, see scripts/runner-screenshots) and writes one PNG per window into OUTDIR: the
// main window, the wait window with its animation, the progress bar without and with the
// information line, the four answer boxes and the error handler's box. Exit code 0, 2 on bad
// usage.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cstdio>
#include <thread>

#include "runner/core/error_handler.h"
#include "runner/core/progress_bar_state.h"
#include "runner/ui/answer_box.h"
#include "runner/ui/main_window.h"
#include "runner/ui/progress_window.h"
#include "runner/ui/qt_text.h"
#include "runner/ui/timed_message_box.h"
#include "runner/ui/wait_window.h"

namespace {

const char* const kUsage =
    "Aufruf: portiva-screens AUSGABEORDNER [ANIMATION.gif]\n"
    "Zeigt die Fenster von PORTIVA mit Beispieltexten und schreibt je Fenster ein PNG.\n";

// Handles pending events in rounds of 10 ms until the time is up, instead of one long sleep,
// because Qt paints, lays out and fires timers only while its event loop is served. The steady
// clock keeps the wait unaffected by changes to the system time. With the default 150 ms there are
// at most about fifteen rounds.
void settle(int ms = 150) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The window has to be shown and given time to settle before it is grabbed, so that its final size
// and first painting are in the picture. It is hidden afterwards so that it does not lie over the
// next one. Since show() does not wait for an answer, dialogs can be passed in as well.
void shoot(QWidget& w, const QString& dir, const QString& name) {
    w.show();
    w.raise();
    settle();
    w.grab().save(dir + "/" + name + ".png");
    std::printf("%s/%s.png\n", qPrintable(dir), qPrintable(name));
    w.hide();
}

// A sample picture for the main window (the installation's ZV02.ICO).
QString sampleIcon(const QString& dir) {
    // A new QImage holds undefined pixels, so it is filled first; the alpha channel keeps the
    // corners around the rounded square transparent.
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 90, 170));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(4, 4, 56, 56, 10, 10);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(icon.rect(), Qt::AlignCenter, QStringLiteral("ZV"));
    // Ends the painting explicitly, because the image is saved while the painter is still in
    // scope.
    p.end();
    const QString path = dir + "/ZV02.ICO";
    icon.save(path, "ICO");
    return path;
}

void answerBoxes(const QString& dir) {
    using V = std::vector<std::string>;
    struct Box {
        const char* name;
        std::string message;
        V captions;
        int defaultButton;
    };
    // The texts are single-byte: \xE4, \xFC and \xDC stand for one umlaut each. A literal is split
    // after such an escape when the next letter is a hex digit, because the escape would swallow
    // it: "\xFC" followed directly by "bertragen" would be read as \xFCbe. The number in each name
    // is the count of captions, from two to five.
    const std::vector<Box> boxes = {
        {"answer2",
         "Sollen die ge\xE4nderten Preise jetzt an die Kassen \xFC"
         "bertragen werden?",
         {"\xDC"
          "bertragen",
          "Sp\xE4ter erinnern"},
         1},
        {"answer3", "Bericht \"Tagesumsatz\" ausgeben:", {"Drucken", "Vorschau", "Abbrechen"}, 3},
        {"answer4",
         "Der Lieferschein enth\xE4lt Artikel, die in der Filiale nicht gef\xFChrt werden. Wie "
         "soll mit diesen Artikeln verfahren werden?",
         {"Anlegen",
          "\xDC"
          "berspringen",
          "Alle anlegen", "Abbrechen"},
         1},
        {"answer5",
         "F\xFCr die Etiketten der neuen Ware wurde noch kein Drucker gew\xE4hlt. Bitte w\xE4hlen "
         "Sie, wohin die 240 Etiketten der Lieferung 4711 ausgegeben werden sollen.",
         {"Drucker", "Vorschau", "PDF-Datei", "Bearbeiten", "Abbrechen"},
         2},
    };
    for (const Box& b : boxes) {
        // Each round builds its own box, which is destroyed before the next one is made. It is
        // only shown, so no button needs to be pressed.
        portiva::cAnswerBox box(b.message, "Frage", b.captions, b.defaultButton, false);
        shoot(box, dir, b.name);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before any window is made. It also takes Qt's own switches, such as -platform,
    // out of the arguments, so the count below sees only what is meant for this tool.
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts too, so two entries mean OUTDIR alone and three mean OUTDIR with an
    // animation. The size is tested before args[1] is read: a bare call has one entry, gets the
    // usage on the error stream and ends with 2, while -h gets it on standard output and ends with
    // 0.
    if (args.size() < 2 || args.size() > 3 || args[1] == "--help" || args[1] == "-h") {
        std::fputs(kUsage, args.size() >= 2 && args[1].startsWith('-') ? stdout : stderr);
        return args.size() >= 2 && args[1].startsWith('-') ? 0 : 2;
    }
    const QString dir = args[1];
    // Comes before sampleIcon, which already writes its file into this folder. A folder that
    // exists is fine.
    QDir().mkpath(dir);

    portiva::MainWindowOptions options;
    options.iconFile = sampleIcon(dir);
    portiva::PortivaMainWindow main(options);
    main.appendLine(QStringLiteral("IMPORT Start (KASSE1 # anna)"));
    main.appendLine(
        portiva::toQt("KQ_IMPRT: 1.204 Artikel \xFC"
                      "bernommen, 3 \xC4nderungen"));
    shoot(main, dir, "main");

    // Without the second argument the wait window gets an empty file name.
    const QString animation = args.size() == 3 ? args[2] : QString();
    portiva::cWaitForm wait(portiva::toQt("Daten werden \xFC"
                                          "bertragen, bitte warten ..."),
                            animation);
    shoot(wait, dir, "wait");

    // Two pictures of the same bar: the first round passes no information line at all, the second
    // passes one, and the file names differ accordingly.
    for (bool info : {false, true}) {
        portiva::ProgressBar bar(
            portiva::toQt("Artikel werden \xFC"
                          "bertragen"),
            info ? std::optional<QString>(QStringLiteral("Datei ARTIKEL.DBF")) : std::nullopt);
        portiva::ProgressBarState state;
        state.start(7);
        state.update(3);
        bar.setState(state);
        shoot(bar, dir, info ? "progress_info" : "progress");
    }

    answerBoxes(dir);

    // Only sample data for the message text; no error is raised here.
    const portiva::ErrorReport error{1705, "Zugriff auf die Datei PROLAG.DBF wurde verweigert",
                                     "FILUMBUCH", 42, "REPLACE menge WITH menge - 1"};
    auto box = portiva::makeMessageBox(portiva::errorHandlerMessage(error),
                                       portiva::boxtype::kOkCancel + portiva::boxtype::kIconStop,
                                       "PORTIVA");
    shoot(*box, dir, "error");
    return 0;
}
