/*
 * Drives the numeric edit with simulated keys and direct value access under a comma locale.
 * Keyboard tests use `EditWindow`, which supplies an active window, a second control as focus
 * target and a spy counting refusals. The two value tests work on a bare `TFloatEdit`, since they
 * need neither focus nor a window.
 */
#include "designer/ui/float_edit.h"
#include "designer/ui/modal_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace plenvo {
namespace {

// Here the comma separates decimals and the dot groups thousands, so text handled with the wrong
// separator shows up.
const QLocale kGerman(QLocale::German, QLocale::Germany);

// A window with the edit and a second control after it, shown and active, comma locale.
struct EditWindow {
    // Declared first because the controls below need it as parent; it is also destroyed last,
    // after the spy, and deletes both controls.
    QWidget window;
    TFloatEdit* edit = new TFloatEdit(&window);
    QLineEdit* next = new QLineEdit(&window);
    QSignalSpy refused{edit, &TCustFloatEdit::characterRefused};

    EditWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        // The children inherit this locale because they set none of their own.
        window.setLocale(kGerman);
        window.show();
        window.activateWindow();
        // Focus takes effect only in an active window, and the `hasFocus` checks depend on it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        edit->setMaxDecimals(2);
    }
    void type(const QString& text, int caret) {
        // Text set by the program skips the key filter, so any starting state can be prepared.
        edit->setText(text);
        edit->setCursorPosition(caret);
    }
};

TEST(FloatEdit, MinusOnlyAtTheStartOnceAndWhenAllowed) {
    struct Case {
        bool allowNeg;
        QString text;
        int caret;
        QString after;
        bool refused;
    } cases[] = {
        {true, "12", 0, "-12", false},
        {true, "12", 1, "12", true},
        {true, "-12", 0, "-12", true},
        {false, "12", 0, "12", true},
    };
    for (const Case& c : cases) {
        // A new window for each case starts the refusal count at 0.
        EditWindow w;
        w.edit->setAllowNeg(c.allowNeg);
        w.type(c.text, c.caret);
        QTest::keyClick(w.edit, Qt::Key_Minus, Qt::NoModifier);
        EXPECT_EQ(w.edit->text(), c.after) << c.text.toStdString() << " at " << c.caret;
        EXPECT_EQ(w.refused.count(), c.refused ? 1 : 0) << c.text.toStdString();
    }
}

TEST(FloatEdit, SecondSeparatorMovesTheCaretBehindTheFirst) {
    EditWindow w;
    // The separator sits at index 1, so the caret must go from 3 to 2 with the text unchanged.
    w.type("1,5", 3);
    QTest::keyClick(w.edit, ',');
    EXPECT_EQ(w.edit->text(), "1,5");
    EXPECT_EQ(w.edit->cursorPosition(), 2);
    EXPECT_EQ(w.refused.count(), 0);

    w.type("15", 1);
    QTest::keyClick(w.edit, ',');
    EXPECT_EQ(w.edit->text(), "1,5");
}

TEST(FloatEdit, SeparatorRefusedWithoutDecimalsAndOtherCharactersRefused) {
    EditWindow w;
    w.edit->setMaxDecimals(0);
    w.type("1", 1);
    QTest::keyClick(w.edit, ',');
    EXPECT_EQ(w.edit->text(), "1");
    EXPECT_EQ(w.refused.count(), 1);

    w.edit->setMaxDecimals(2);
    // Four of the five keys are refused, the space included, which with the earlier comma makes 5;
    // the 7 is appended to "1".
    QTest::keyClicks(w.edit, "a.x 7");  // '.' is no decimal separator in a comma locale
    EXPECT_EQ(w.edit->text(), "17");
    EXPECT_EQ(w.refused.count(), 5);

    QTest::keyClick(w.edit, Qt::Key_Backspace);  // control characters work as usual
    EXPECT_EQ(w.edit->text(), "1");

    w.edit->setMaxLength(3);  // the length limit stops typing, without a sound
    // Starting from "1", the "2" and the comma fill the three places; "3" and "4" are dropped
    // without a refusal, so the count stays at 5.
    QTest::keyClicks(w.edit, "2,34");
    EXPECT_EQ(w.edit->text(), "12,");
    EXPECT_EQ(w.refused.count(), 5);
    w.edit->setMaxLength(6);
    // Six significant digits minus four integer digits leave both decimals, giving seven
    // characters despite the limit of 6.
    w.edit->setValue(1234.5);  // a written value is never cut
    EXPECT_EQ(w.edit->text(), "1234,50");
}

TEST(FloatEdit, EnterIsSwallowedAndMovesOnOnlyWithLeaveOnEnter) {
    EditWindow w;
    w.type("12", 2);
    // The key is passed on to a plain window that has no default button, so text and focus must
    // both stay as they were.
    QTest::keyClick(w.edit, Qt::Key_Return);
    EXPECT_EQ(w.edit->text(), "12");
    EXPECT_TRUE(w.edit->hasFocus());

    w.edit->setLeaveOnEnter(true);
    QTest::keyClick(w.edit, Qt::Key_Return);
    EXPECT_EQ(w.edit->text(), "12");
    EXPECT_TRUE(w.next->hasFocus());
    EXPECT_EQ(w.refused.count(), 0);
}

// The cases cover a limit of 0 (18 digits), rounding, zero padding after the significant digits
// run out and the switch to exponent form. 9999.6 at four digits is there for the carry: it rounds
// to 10000, which has five integer digits.
TEST(FloatEdit, ValueWritesFixedDecimalsWithTheLengthAsPrecision) {
    struct Case {
        double value;
        int maxLength;
        int decimals;
        const char* text;
    } cases[] = {
        {10, 4, 1, "10,0"},        {0, 0, 2, "0,00"},     {35.4, 5, 1, "35,4"},
        {12.346, 4, 2, "12,35"},   {-7.5, 6, 2, "-7,50"}, {0.0123, 2, 5, "0,01200"},
        {123456, 4, 1, "1,235E5"}, {9999.6, 4, 1, "1E4"}, {3, 5, 0, "3"},
    };
    for (const Case& c : cases) {
        TFloatEdit edit;
        edit.setLocale(kGerman);
        edit.setMaxLength(c.maxLength);
        edit.setMaxDecimals(c.decimals);
        edit.setValue(c.value);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text)) << c.value;
    }
}

TEST(FloatEdit, ValueReadsTheLocaleNumberAndZeroForAnythingElse) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"35,4", 35.4}, {"-2", -2}, {"abc", 0}, {"", 0}, {"1.234", 0}, {"1,5,", 0}};
    for (const Case& c : cases) {
        TFloatEdit edit;
        edit.setLocale(kGerman);
        // Starts from a nonzero value, so an expected 0 must come from the failed parse and not
        // from the initial state.
        edit.setValue(99);
        edit.setText(QString::fromUtf8(c.text));  // as pasted: not filtered
        EXPECT_DOUBLE_EQ(edit.Value(), c.value) << c.text;
        // Reads once more through the published property, which has to agree with the direct call.
        EXPECT_DOUBLE_EQ(edit.property("Value").toDouble(), c.value) << c.text;
    }
}

}  // namespace
}  // namespace plenvo
