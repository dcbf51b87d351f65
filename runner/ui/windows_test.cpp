/*
 * Checks the Qt windows by creating them for real and reading back sizes, flags, callbacks and
 * return values. The tests create no application object themselves, so a QApplication must exist
 * before they run. Tests that need files or a directory take them from a TestInstallation, and the
 * one on the instance channel also sets an environment variable that it removes at its end.
 * QtUserInterface is tried with `true`, where nothing waits for a user, and with `false`, where a
 * real box and a URL handler are used.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "runner/ui/local_instance_channel.h"
#include "runner/ui/main_window.h"
#include "runner/ui/progress_window.h"
#include "runner/ui/qt_application_windows.h"
#include "runner/ui/qt_text.h"
#include "runner/ui/qt_user_interface.h"
#include "runner/ui/wait_window.h"
#include "tests/support/test_installation.h"
#include "xbase/base/error.h"

namespace portiva {
namespace {

TEST(QtText, LineBreaksAndEuro) {
    EXPECT_EQ(toQt("a\rb\r\nc \x80"), QString::fromUtf8("a\nb\nc €"));
    // The expected literal is split because "\xDFe" would be read as one longer hex escape.
    EXPECT_EQ(fromQt(QString::fromUtf8("Grüße €")),
              "Gr\xFC\xDF"
              "e \x80");
}

TEST(Windows, FixedSizes) {
    PortivaMainWindow main(MainWindowOptions{});
    EXPECT_EQ(main.windowTitle(), "PORTIVA");
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    EXPECT_EQ(main.minimumSize(), QSize(499, 330));
    EXPECT_EQ(main.maximumSize(), QSize(499, 330));
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(main.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(main.windowFlags() & Qt::WindowStaysOnTopHint);
    PortivaMainWindow small(
        MainWindowOptions{.iconFile = {}, .minimized = false, .allowMaximize = true});
    EXPECT_TRUE(small.windowFlags() & Qt::WindowMaximizeButtonHint);

    cWaitForm wait(QStringLiteral("Daten werden übertragen"), {});
    EXPECT_EQ(wait.size(), QSize(500, 70));
    EXPECT_TRUE(wait.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(wait.windowFlags() & Qt::WindowStaysOnTopHint);
    auto* text = wait.findChild<QLabel*>("lblMessage");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->font().bold());
    EXPECT_EQ(text->font().pointSize(), 13);
    EXPECT_EQ(text->width(), 400);
    EXPECT_EQ(wait.findChild<QLabel*>("cWaitClock")->size(), QSize(75, 90));

    for (bool info : {false, true}) {
        ProgressBar bar(QStringLiteral("Export"),
                        info ? std::optional<QString>(QStringLiteral("Datei 1")) : std::nullopt);
        EXPECT_EQ(bar.size(), QSize(360, info ? 150 : 120));
        EXPECT_EQ(bar.hasInformationLine(), info);
        // Without an information line the call must have no effect, and information() stays empty.
        bar.setInformation(QStringLiteral("Datei 2"));
        EXPECT_EQ(bar.information(), info ? QStringLiteral("Datei 2") : QString());
    }
}

TEST(Windows, MainWindowCloseAndMinimiseReachTheCallbacks) {
    PortivaMainWindow main(MainWindowOptions{});
    std::vector<std::string> log;
    main.onClose = [&] {
        log.push_back("close");
        return false;  // refused: the window stays
    };
    main.onMinimize = [&](bool minimised) { log.push_back(minimised ? "min" : "normal"); };
    main.show();
    // The callback's false must keep the window visible, so the state changes below still act on a
    // shown window.
    main.close();
    EXPECT_TRUE(main.isVisible());
    main.setWindowState(Qt::WindowMinimized);
    main.setWindowState(Qt::WindowNoState);
    // No event loop is run in between, so the callbacks have to be called from within close() and
    // setWindowState() themselves.
    EXPECT_EQ(log, (std::vector<std::string>{"close", "min", "normal"}));
    main.appendLine(QStringLiteral("Import läuft"));
    EXPECT_EQ(main.output()->count(), 1);
}

TEST(Windows, FormFilesAndClasses) {
    samples::TestInstallation inst;
    inst.writeFile("kasse.ui",
                   "<ui version=\"4.0\"><class>Kasse</class><widget class=\"QWidget\" "
                   "name=\"Kasse\"><property name=\"geometry\"><rect><x>0</x><y>0</y>"
                   "<width>300</width><height>200</height></rect></property>"
                   "<widget class=\"QPushButton\" name=\"cmdOk\"/></widget></ui>");
    inst.writeFile("kaputt.ui", "<ui><widget");
    PortivaMainWindow main(MainWindowOptions{});
    QtApplicationWindows windows(&main);
    auto form = windows.loadFormFile(inst.path("kasse.ui"));
    EXPECT_EQ(form->name(), "Kasse");
    // The class name comes back in upper case, while the object name keeps its spelling.
    EXPECT_EQ(form->className(), "KASSE");
    EXPECT_EQ(form->size().width, 300);
    EXPECT_EQ(form->size().height, 200);
    EXPECT_TRUE(form->hasBorder());
    EXPECT_THROW(windows.loadFormFile(inst.path("kaputt.ui")), xbase::Error);
    EXPECT_THROW(windows.loadFormFile(inst.path("fehlt.ui")), xbase::Error);

    // An unregistered class yields a null pointer rather than an exception; the same call succeeds
    // once a factory is registered below.
    EXPECT_EQ(windows.createForm("KUNDE", {}), nullptr);
    windows.registerFormClass("KUNDE", [](const std::vector<xbase::Value>&) {
        auto* w = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        w->resize(100, 50);
        return w;
    });
    auto kunde = windows.createForm("KUNDE", {});
    ASSERT_NE(kunde, nullptr);
    EXPECT_FALSE(kunde->hasBorder());
    kunde->giveSizableBorder();
    EXPECT_TRUE(kunde->hasBorder());
    // The always-on-top state a report designer takes away and gives back.
    kunde->show(false);
    EXPECT_FALSE(kunde->alwaysOnTop());
    // The state is false after show(false), so each round is a real change, and both directions
    // are covered. Qt keeps the frame and the on-top state in the same set of window flags, so the
    // border is checked afterwards to see that it survived.
    for (const bool onTop : {true, false, true}) {
        kunde->setAlwaysOnTop(onTop);
        EXPECT_EQ(kunde->alwaysOnTop(), onTop);
    }
    EXPECT_TRUE(kunde->hasBorder());
    // After release() the form object can still be asked, and it answers with neutral values.
    kunde->release();
    EXPECT_FALSE(kunde->alwaysOnTop());
    EXPECT_EQ(kunde->name(), "");
}

TEST(Windows, ASecondStartBringsTheRunningWindowForward) {
    samples::TestInstallation inst;
    ::setenv("PORTIVA_LOCKDIR", inst.base().c_str(), 1);
    PortivaMainWindow running(MainWindowOptions{});
    LocalInstanceChannel listener(&running);
    listener.listen("Global\\PORTIVA");
    // The part up to the backslash is left out of the socket's file name.
    EXPECT_EQ(LocalInstanceChannel::socketPath("Global\\PORTIVA"),
              QString::fromStdString(inst.base() + "PORTIVA.socket"));
    EXPECT_FALSE(running.isVisible());
    LocalInstanceChannel second(nullptr);
    second.raiseRunning("Global\\PORTIVA");
    // Waits at most 100 x 20 ms = 2 seconds. qWait processes events meanwhile, so the listener in
    // this same thread can react.
    for (int i = 0; i < 100 && !running.isVisible(); ++i) {
        QTest::qWait(20);
    }
    EXPECT_TRUE(running.isVisible());
    listener.close();
    EXPECT_FALSE(QFile::exists(LocalInstanceChannel::socketPath("Global\\PORTIVA")));
    second.raiseRunning("Global\\PORTIVA");  // nobody listens: returns without waiting long
    ::unsetenv("PORTIVA_LOCKDIR");
}

TEST(QtUserInterface, WithoutDisplayNothingWaits) {
    QtUserInterface ui(true);
    std::vector<std::string> errors, lines;
    ui.setErrorSink([&](const std::string& t) { errors.push_back(t); });
    ui.setLineSink([&](const std::string& t) { lines.push_back(t); });
    // Both boxes answer kTimeOut whatever their time limit. Only the first text reaches the error
    // sink: its icon bits are 16, those of the question are 32.
    EXPECT_EQ(ui.messageBox("Fehler", 16 + 1, "PORTIVA", 5000), answer::kTimeOut);
    EXPECT_EQ(ui.messageBox("Frage", 32 + 4, "PORTIVA", 0), answer::kTimeOut);
    EXPECT_EQ(ui.answerBox("Drucken?", "Bericht", {"Ja", "Nein", "Vorschau"}, 3, false), 0);
    EXPECT_EQ(ui.answerBox("Zu wenig", "Bericht", {"Ja"}, 1, false), 0);
    ui.writeLine("Zeile 1");
    ui.statusMessage("Bitte warten", 1);
    EXPECT_EQ(errors, std::vector<std::string>{"Fehler"});
    EXPECT_EQ(lines, std::vector<std::string>{"Zeile 1"});
}

// Receives the addresses QDesktopServices hands to the handler of a scheme.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    // setUrlHandler is given this slot's name as a string, so a new name has to be changed there
    // too.
    void take(const QUrl& url) { urls << url; }
};

TEST(QtUserInterface, AddressesGoToTheDesktopServices) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("mailto", &catcher, "take");
    QtUserInterface ui(false);
    // The address goes in as Windows-1252 bytes, and its query must come out as the right Unicode
    // characters.
    EXPECT_TRUE(
        ui.openUrl("mailto:a@b.de?Subject=Hallo Welt&Body=Gr\xFC\xDF"
                   "e"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].path(), "a@b.de");
    EXPECT_EQ(catcher.urls[0].query(QUrl::FullyDecoded),
              QString::fromUtf8("Subject=Hallo Welt&Body=Grüße"));
    QtUserInterface headless(true);
    EXPECT_FALSE(headless.openUrl("mailto:a@b.de"));
    EXPECT_EQ(catcher.urls.size(), 1);
    // The handler is registered for the whole process and catcher dies with this test, so it must
    // be removed here.
    QDesktopServices::unsetUrlHandler("mailto");
    ui.processEvents();
}

TEST(QtUserInterface, MessageBoxClosesItselfAfterItsTimeOut) {
    QtUserInterface ui(false);
    // Nobody clicks, so the real box has to end through its own timer after 200 ms.
    EXPECT_EQ(ui.messageBox("Fehler", 16 + 1, "PORTIVA", 200), answer::kTimeOut);
}

}  // namespace
}  // namespace portiva

#include "windows_test.moc"
