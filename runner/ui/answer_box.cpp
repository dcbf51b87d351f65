/*
 * Builds a small modal question box and reports which button ended it. The sizes come from a pure
 * function that needs no window, so they can be checked alone; the constructor applies them and
 * wires each button to close the dialog with its own number. That number travels through done to
 * exec, and ask hands it on.
 */
#include "runner/ui/answer_box.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "runner/ui/qt_text.h"

namespace portiva {

AnswerBoxLayout answerBoxLayout(const std::string& message,
                                const std::vector<std::string>& captions) {
    AnswerBoxLayout layout;
    const std::size_t n = captions.size();
    layout.width = n <= 3 ? 400 : n == 4 ? 525 : 600;
    const std::size_t length = message.size();
    // The higher limit is tested first: 131 characters give 10, 101 to 130 give 11, and 100 still
    // 12. Bytes equal characters here because the texts are Windows-1252.
    layout.messagePoints = length > 130 ? 10 : length > 100 ? 11 : 12;
    if (n == 2) {
        // Both captions exist only because n is 2. One of 14 characters is enough to shrink the
        // type of both buttons.
        const bool longCaption = captions[0].size() > 13 || captions[1].size() > 13;
        layout.buttonPoints = longCaption ? 10 : 11;
    }
    return layout;
}

namespace {

QFont pointFont(int points, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

}  // namespace

cAnswerBox::cAnswerBox(const std::string& message, const std::string& title,
                       const std::vector<std::string>& captions, int defaultButton, bool canClose,
                       QWidget* parent)
    : QDialog(parent) {
    const AnswerBoxLayout layout = answerBoxLayout(message, captions);
    setObjectName(QStringLiteral("cAnswer%1Bx").arg(captions.size()));
    setWindowTitle(toQt(title));
    // With CustomizeWindowHint the title bar shows only what is listed, so the close button
    // appears solely through the flag added below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (canClose) flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setFixedSize(layout.width, layout.height);

    auto* column = new QVBoxLayout(this);
    auto* text = new QLabel(toQt(message), this);
    text->setObjectName(QStringLiteral("lblMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(pointFont(layout.messagePoints));
    column->addWidget(text, 1);

    auto* row = new QHBoxLayout;
    // Numbers count from 1; 0, or 9 with four captions, falls back to the first button.
    const int chosen =
        defaultButton >= 1 && defaultButton <= int(captions.size()) ? defaultButton : 1;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(toQt(captions[i]), this);
        const int number = int(i) + 1;
        button->setObjectName(QStringLiteral("cmdAnswer%1").arg(number));
        button->setFont(pointFont(layout.buttonPoints));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Auto-default is switched off for the others because a focused auto-default button would
        // otherwise take over the Enter key.
        button->setAutoDefault(number == chosen);
        button->setDefault(number == chosen);
        // The number is captured by value since the loop variable is gone when the click arrives.
        connect(button, &QPushButton::clicked, this, [this, number] { done(number); });
        row->addWidget(button, 1);
        if (number == chosen) button->setFocus();
    }
    column->addLayout(row);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Subtracting the box's own centre turns the screen centre into a top left corner, so the
        // fixed size must be set before this.
        move(screen->availableGeometry().center() - rect().center());
    }
}

int cAnswerBox::ask() {
    return exec();  // Escape and the close button reject, which is 0
}

}  // namespace portiva
