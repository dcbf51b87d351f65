/*
 * Builds a Qt message box from a numeric box type and runs it modally, with an optional time
 * limit. The type is split into three bit fields: the buttons in the low four bits, the icon in
 * the next four and the index of the default button in the four above. makeMessageBox stores the
 * answer number on each button and askMessageBox reads it back from the clicked one, so the two
 * are linked only by the property "answer".
 */
#include "runner/ui/timed_message_box.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTimer>

#include "runner/ui/qt_text.h"
#include "runner/util/user_interface_port.h"

namespace portiva {

namespace {

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

// The order of the entries matters, because makeMessageBox uses an index into this vector to
// choose the default button. A kind not listed here falls back to a single OK button, so the
// vector is never empty.
std::vector<ButtonSpec> buttonsOf(int kind) {
    using B = QMessageBox;
    switch (kind) {
        case boxtype::kOkCancel:
            return {{B::Ok, answer::kOk}, {B::Cancel, answer::kCancel}};
        case boxtype::kAbortRetryIgnore:
            return {{B::Abort, answer::kAbort},
                    {B::Retry, answer::kRetry},
                    {B::Ignore, answer::kIgnore}};
        case boxtype::kYesNoCancel:
            return {{B::Yes, answer::kYes}, {B::No, answer::kNo}, {B::Cancel, answer::kCancel}};
        case boxtype::kYesNo:
            return {{B::Yes, answer::kYes}, {B::No, answer::kNo}};
        case boxtype::kRetryCancel:
            return {{B::Retry, answer::kRetry}, {B::Cancel, answer::kCancel}};
        default:
            return {{B::Ok, answer::kOk}};
    }
}

QMessageBox::Icon iconOf(int icon) {
    switch (icon) {
        case boxtype::kIconStop:
            return QMessageBox::Critical;
        case boxtype::kIconQuestion:
            return QMessageBox::Question;
        case boxtype::kIconExclamation:
            return QMessageBox::Warning;
        case boxtype::kIconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// German captions of the standard buttons.
QString germanCaption(QMessageBox::StandardButton b) {
    switch (b) {
        case QMessageBox::Cancel:
            return QStringLiteral("Abbrechen");
        case QMessageBox::Abort:
            return QStringLiteral("Abbrechen");
        case QMessageBox::Retry:
            return QStringLiteral("Wiederholen");
        case QMessageBox::Ignore:
            return QStringLiteral("Ignorieren");
        case QMessageBox::Yes:
            return QStringLiteral("Ja");
        case QMessageBox::No:
            return QStringLiteral("Nein");
        default:
            return QStringLiteral("OK");
    }
}

}  // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const std::string& text, int type,
                                            const std::string& title, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setWindowTitle(toQt(title));
    box->setText(toQt(text));
    box->setIcon(iconOf(type & 0xF0));
    const std::vector<ButtonSpec> buttons = buttonsOf(type & 0x0F);
    for (const ButtonSpec& spec : buttons) {
        QAbstractButton* b = box->addButton(spec.button);
        b->setText(germanCaption(spec.button));
        b->setProperty("answer", spec.answer);
    }
    // Type 0x121 gives button kind 1, icon 0x20 and index 1 here, which is the second button. An
    // index past the last button is ignored. The buttons must have been added by now, as
    // setDefaultButton looks among those in the box.
    const std::size_t chosen = (type & 0xF00) / 256;
    if (chosen < buttons.size()) box->setDefaultButton(buttons[chosen].button);
    return box;
}

int askMessageBox(QMessageBox& box, int timeoutMs) {
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    if (timeoutMs > 0) {
        QObject::connect(&timer, &QTimer::timeout, &box, [&] {
            // exec() runs the event loop in which the timer fires, and done(0) ends it. The flag
            // is needed because no button is clicked then, which would otherwise be answered as
            // kCancel.
            timedOut = true;
            box.done(0);
        });
        timer.start(timeoutMs);
    }
    box.exec();
    if (timedOut) return answer::kTimeOut;
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked) return answer::kCancel;
    return clicked->property("answer").toInt();
}

}  // namespace portiva
