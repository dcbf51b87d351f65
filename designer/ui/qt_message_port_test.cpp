/*
 * Runs QtMessagePort against real message boxes. Because show() blocks until the box closes, a
 * Presser is set up beforehand; its timer fires inside the box's event loop, notes what is shown
 * and presses the button.
 */
#include "designer/ui/qt_message_port.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace plenvo {
namespace {

// Presses one button of the message box once it is shown, and records what the box showed.
struct Presser {
    explicit Presser(QMessageBox::StandardButton press) : press(press) { arm(); }
    QMessageBox::StandardButton press;
    QString seenCaption, seenText;
    int seenButtons = 0;

    void arm() {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No message box is up yet, so try again on the next pass of the event loop. The timer
            // holds `this`, so the Presser must live until it has pressed.
            if (!box) return arm();
            seenCaption = box->windowTitle();
            seenText = box->text();
            seenButtons = static_cast<int>(box->buttons().size());
            if (QAbstractButton* b = box->button(press)) b->click();
        });
    }
};

TEST(QtMessagePort, ShowsTheTextWithTheAskedButtonsAndAnswersThePressedOne) {
    QtMessagePort port;
    Presser no(QMessageBox::No);
    EXPECT_EQ(port.show(MessagePort::Icon::Question, "Speichern?",
                        MessagePort::Yes | MessagePort::No | MessagePort::Cancel),
              MessagePort::No);
    EXPECT_EQ(no.seenCaption, QString::fromUtf8("Bestätigen"));
    EXPECT_EQ(no.seenText, "Speichern?");
    EXPECT_EQ(no.seenButtons, 3);

    // Created only after the first box has closed, or it could have answered that one.
    Presser ok(QMessageBox::Ok);
    port.error("Datei x kann nicht geladen werden.");
    EXPECT_EQ(ok.seenCaption, "Fehler");
    EXPECT_EQ(ok.seenButtons, 1);
}

}  // namespace
}  // namespace plenvo
