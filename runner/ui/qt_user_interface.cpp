/*
 * Routes the runner's messages, questions and output lines either to Qt windows or, when headless,
 * to standard error. The mode is fixed at construction, and each method that would show something
 * checks it before creating a window. The line and error sinks are independent of it: they are
 * called in both modes when set.
 */
#include "runner/ui/qt_user_interface.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

#include "runner/ui/answer_box.h"
#include "runner/ui/qt_text.h"
#include "runner/ui/timed_message_box.h"

namespace portiva {

bool noDisplay() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        return true;
    }
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as missing; one non-empty variable is enough for a
    // display.
    return (!x || !*x) && (!wayland || !*wayland);
}

QtUserInterface::QtUserInterface(bool headless) : headless_(headless) {}

QtUserInterface::~QtUserInterface() = default;

void QtUserInterface::toStandardError(const std::string& kind, const std::string& text) const {
    // Line breaks become " | " so that each message stays on one line: "a\rb" is written as "a |
    // b".
    const QByteArray utf8 = toQt(text).replace(QLatin1Char('\n'), QLatin1String(" | ")).toUtf8();
    std::fprintf(stderr, "PORTIVA %s: %s\n", kind.c_str(), utf8.constData());
}

void QtUserInterface::statusMessage(const std::string& text, double timeoutSeconds) {
    if (headless_) {
        toStandardError("Status", text);
        return;
    }
    // Created on the first message and reused afterwards, so a new text replaces the one still
    // showing.
    if (!status_) status_ = std::make_unique<StatusWindow>();
    status_->showMessage(toQt(text), timeoutSeconds);
}

void QtUserInterface::clearStatus() {
    if (status_) status_->hide();
}

int QtUserInterface::messageBox(const std::string& text, int type, const std::string& title,
                                int timeoutMs) {
    // The mask keeps bits 4 to 7, so other bits in type do not disturb the comparison. This comes
    // before the headless return so that the sink gets the error in either mode.
    if ((type & 0xF0) == boxtype::kIconStop && errorSink_) errorSink_(text);
    if (headless_) {
        toStandardError("Meldung", title + ": " + text);
        return answer::kTimeOut;
    }
    const auto box = makeMessageBox(text, type, title);
    return askMessageBox(*box, timeoutMs);
}

int QtUserInterface::answerBox(const std::string& message, const std::string& title,
                               const std::vector<std::string>& captions, int defaultButton,
                               bool canClose) {
    // Only two to five captions are accepted; any other number gives 0 in both modes, with nothing
    // shown or written.
    if (captions.size() < 2 || captions.size() > 5) return 0;
    if (headless_) {
        toStandardError("Frage", title + ": " + message);
        return 0;
    }
    cAnswerBox box(message, title, captions, defaultButton, canClose);
    return box.ask();
}

void QtUserInterface::writeLine(const std::string& text) {
    if (lineSink_) lineSink_(text);
    if (headless_) toStandardError("Zeile", text);
}

void QtUserInterface::processEvents() {
    QCoreApplication::processEvents();
}

bool QtUserInterface::openUrl(const std::string& url) {
    if (headless_) {
        toStandardError("Adresse", url);
        return false;
    }
    return QDesktopServices::openUrl(QUrl(toQt(url), QUrl::TolerantMode));
}

}  // namespace portiva
