/*
 * Shows a message as a modal QMessageBox and turns the button pressed back into the port's own
 * value. One table serves both directions: it picks the buttons to add and then translates the
 * answer.
 */
#include "qt_message_port.h"

#include <QMessageBox>

namespace plenvo {
namespace {

struct ButtonMap {
    MessagePort::Button ours;
    QMessageBox::StandardButton qt;
};

// A button missing from this table would be neither shown nor recognised as an answer.
constexpr ButtonMap kButtons[] = {
    {MessagePort::Ok, QMessageBox::Ok},
    {MessagePort::Yes, QMessageBox::Yes},
    {MessagePort::No, QMessageBox::No},
    {MessagePort::Cancel, QMessageBox::Cancel},
};

QMessageBox::Icon qtIcon(MessagePort::Icon icon) {
    switch (icon) {
        case MessagePort::Icon::Error:
            return QMessageBox::Critical;
        case MessagePort::Icon::Warning:
            return QMessageBox::Warning;
        case MessagePort::Icon::Information:
            return QMessageBox::Information;
        case MessagePort::Icon::Question:
            // Leaves the switch for the return below it, which also gives a value for an icon
            // outside the enumeration.
            break;
    }
    return QMessageBox::Question;
}

QString caption(MessagePort::Icon icon) {
    switch (icon) {
        case MessagePort::Icon::Error:
            return QStringLiteral("Fehler");
        case MessagePort::Icon::Warning:
            return QStringLiteral("Warnung");
        case MessagePort::Icon::Information:
            return QStringLiteral("Information");
        case MessagePort::Icon::Question:
            break;
    }
    return QStringLiteral("Bestätigen");
}

}  // namespace

MessagePort::Button QtMessagePort::show(Icon icon, const QString& text, int buttons) {
    QMessageBox box(qtIcon(icon), caption(icon), text, QMessageBox::NoButton, parent_);
    for (const ButtonMap& b : kButtons) {
        if (buttons & b.ours) box.addButton(b.qt);
    }
    // A mask with none of the known bits, such as 0, still gets a button to close the box with.
    if (box.buttons().isEmpty()) box.addButton(QMessageBox::Ok);
    box.exec();
    const auto* clicked = box.clickedButton();
    for (const ButtonMap& b : kButtons) {
        // `clicked` may be null when the box was closed another way; no entry matches then, and
        // the last line decides.
        if (clicked && box.standardButton(const_cast<QAbstractButton*>(clicked)) == b.qt)
            return b.ours;
    }
    return buttons & Cancel ? Cancel : Ok;  // closed without a button
}

}  // namespace plenvo
