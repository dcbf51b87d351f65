/*
 * Checks the answer box at two levels: the size rules as a plain table, then real dialogs. Answers
 * are tested by sending a key to a running modal box, which has to be arranged before the box is
 * shown because ask returns only once it closes. Window flags, fonts and the default button are
 * read from a box that is built but not shown, with its controls found by object name.
 */
#include "runner/ui/answer_box.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace portiva {
namespace {

TEST(AnswerBoxLayout, SizesAndTypeByLength) {
    struct Case {
        std::size_t messageLength;
        std::vector<std::string> captions;
        AnswerBoxLayout expected;
    };
    const std::vector<std::string> two = {"Ja", "Nein"};
    // The message lengths sit on both sides of each limit, 100 and 101, 130 and 131, and the
    // captions on both sides of 13 characters. Each case needs at least two captions, as the
    // failure text below prints the first two.
    const std::vector<Case> cases = {
        {10, two, {400, 120, 12, 11}},
        {100, two, {400, 120, 12, 11}},
        {101, two, {400, 120, 11, 11}},
        {130, two, {400, 120, 11, 11}},
        {131, two, {400, 120, 10, 11}},
        {140, two, {400, 120, 10, 11}},
        {10, {"Dreizehn Zeic", "B"}, {400, 120, 12, 11}},   // 13 characters
        {10, {"A", "Vierzehn Zeich"}, {400, 120, 12, 10}},  // 14 characters
        {10, {"A", "B", "C"}, {400, 120, 12, 10}},
        {10, {"A", "B", "C", "D"}, {525, 120, 12, 10}},
        {10, {"A", "B", "C", "D", "E"}, {600, 120, 12, 10}},
    };
    for (const Case& c : cases) {
        const AnswerBoxLayout l = answerBoxLayout(std::string(c.messageLength, 'x'), c.captions);
        EXPECT_EQ(l.width, c.expected.width) << c.messageLength << " " << c.captions.size();
        EXPECT_EQ(l.height, 120);
        EXPECT_EQ(l.messagePoints, c.expected.messagePoints) << c.messageLength;
        EXPECT_EQ(l.buttonPoints, c.expected.buttonPoints) << c.captions[0] << c.captions[1];
    }
}

// Presses `key` in the modal box as soon as it is shown and returns the box's answer.
int answerWithKey(cAnswerBox& box, Qt::Key key) {
    // The timer is started before ask but fires only when the modal event loop runs, so the key
    // meets an open box. Passing the box as context drops the timer if the box is destroyed first.
    QTimer::singleShot(0, &box, [&box, key] {
        // Keys go to the control with the focus, as they would from a keyboard; the box itself is
        // the fallback.
        QWidget* target = box.focusWidget() ? box.focusWidget() : &box;
        QTest::keyClick(target, key);
    });
    // 77 is no expected answer in the table, so a box that ignores its key fails the comparison
    // after five seconds.
    QTimer::singleShot(5000, &box, [&box] { box.done(77); });  // never hang the test
    return box.ask();
}

TEST(AnswerBox, KeysAndDefaultButton) {
    struct Case {
        std::vector<std::string> captions;
        int defaultButton;
        Qt::Key key;
        int expected;
    };
    // Return tests the default button, Space the focused one, and Escape must give 0 whatever the
    // default is. The 0 and 9 cases check the fallback to the first button.
    const std::vector<Case> cases = {
        {{"Drucken", "Vorschau", "Abbrechen"}, 3, Qt::Key_Return, 3},
        {{"Drucken", "Vorschau", "Abbrechen"}, 3, Qt::Key_Escape, 0},
        {{"Ja", "Nein"}, 0, Qt::Key_Return, 1},
        {{"Ja", "Nein"}, 2, Qt::Key_Escape, 0},
        {{"A", "B", "C", "D"}, 9, Qt::Key_Return, 1},  // out of range: the first
        {{"A", "B", "C", "D", "E"}, 4, Qt::Key_Space, 4},
    };
    for (const Case& c : cases) {
        // Built without a close button, which shows that Escape works independently of it.
        cAnswerBox box("Bericht ausgeben?", "Bericht", c.captions, c.defaultButton, false);
        EXPECT_EQ(answerWithKey(box, c.key), c.expected) << c.captions.size() << " " << c.key;
    }
}

TEST(AnswerBox, WindowAndControls) {
    for (bool canClose : {false, true}) {
        // 140 characters call for 10-point type and four captions for a width of 525. The byte E4
        // is ä in Windows-1252, so the title also checks the conversion of texts.
        cAnswerBox box(std::string(140, 'x'), "Titel \xE4", {"Eins", "Zwei", "Drei", "Vier"}, 2,
                       canClose);
        EXPECT_EQ(box.objectName(), "cAnswer4Bx");
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8("Titel ä"));
        // Equal minimum and maximum sizes are how a fixed size shows in Qt.
        EXPECT_EQ(box.minimumSize(), QSize(525, 120));
        EXPECT_EQ(box.maximumSize(), QSize(525, 120));
        EXPECT_EQ(bool(box.windowFlags() & Qt::WindowCloseButtonHint), canClose);
        EXPECT_FALSE(box.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(box.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
        auto* label = box.findChild<QLabel*>("lblMessage");
        // Stops the test here if the label is not found, before the pointer is used.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->font().pointSize(), 10);
        EXPECT_TRUE(label->wordWrap());
        for (int i = 1; i <= 4; ++i) {
            auto* b = box.findChild<QPushButton*>(QStringLiteral("cmdAnswer%1").arg(i));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->font().pointSize(), 10);
            // Checks all four buttons, so a second default beside the chosen one would be noticed.
            EXPECT_EQ(b->isDefault(), i == 2);
        }
    }
}

}  // namespace
}  // namespace portiva
