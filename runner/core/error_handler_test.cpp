/*
 * Checks the message text, the change of modes and the fixed operations. A recording user
 * interface stands in for the screen: it logs the calls it gets and hands back queued answers, so
 * a test can compare both what was shown and how the handler reacted.
 */
#include "runner/core/error_handler.h"

#include <gtest/gtest.h>

#include "runner/util/recording_user_interface.h"

namespace portiva {
namespace {

struct MessageCase {
    int line;
    std::optional<std::string> statement;
    std::string expected;
};

TEST(ErrorHandlerMessage, LinePartOnlyWithKnownLineAndStatement) {
    const std::string head = "[12] Variable 'X' nicht gefunden\r\rMethod:    FILUMBUCH";
    const std::vector<MessageCase> cases = {
        {5, "? x", head + "\rLine:         5\r\r? x"},
        {1, "", head + "\rLine:         1"},
        {10000, "? x", head + "\rLine:         10000\r\r? x"},
        {0, "? x", head},
        {10001, "? x", head},
        {-3, "? x", head},
        {5, "...", head},
        {5, std::nullopt, head},
    };
    for (const MessageCase& c : cases) {
        ErrorReport r{12, "Variable 'X' nicht gefunden", "FILUMBUCH", c.line, c.statement};
        EXPECT_EQ(errorHandlerMessage(r), c.expected) << "line " << c.line;
    }
}

struct HandlerFixture : ::testing::Test {
    RunnerGlobals globals;
    RecordingUserInterface ui;
    ErrorHandling errors{globals, ui, "PORTIVA"};
    ErrorReport failure{1705, "Zugriff verweigert", "SAVEPREF", 3, "..."};
};

TEST_F(HandlerFixture, ShowingHandlerBoxAndAnswers) {
    struct Case {
        std::optional<int> answer;  // nothing: the box times out
        bool result;
        ErrorHandling::Mode after;
    };
    for (const Case& c : {Case{answer::kOk, true, ErrorHandling::Mode::Show},
                          Case{answer::kCancel, false, ErrorHandling::Mode::Off},
                          Case{std::nullopt, false, ErrorHandling::Mode::Off}}) {
        // A new box and handler for each round, since Cancel or a time-out leaves the handler off
        // and recorded calls would add up.
        RecordingUserInterface box;
        ErrorHandling handler(globals, box, "PORTIVA");
        handler.SetErrShow();
        if (c.answer) box.queueAnswer(*c.answer);
        EXPECT_EQ(handler.report(failure), c.result);
        EXPECT_EQ(handler.mode(), c.after);
        // Exactly two calls in this order: the status is cleared, then the box is shown.
        ASSERT_EQ(box.calls().size(), 2u);
        EXPECT_EQ(box.calls()[0].kind, "clear");
        const auto& m = box.calls()[1];
        EXPECT_EQ(m.text, "[1705] Zugriff verweigert\r\rMethod:    SAVEPREF");
        EXPECT_EQ(m.title, "PORTIVA");
        EXPECT_EQ(m.type, boxtype::kOkCancel + boxtype::kIconStop);
        EXPECT_EQ(m.timeout, 5000);
        EXPECT_EQ(globals.lasterror, 1705);
    }
}

TEST_F(HandlerFixture, AfterTimeOutLaterErrorsShowNothing) {
    errors.SetErrShow();
    std::vector<std::string> defaults;
    // Catches the line that would otherwise go to standard error.
    errors.setDefaultSink([&](const std::string& line) { defaults.push_back(line); });
    errors.report(failure);  // times out
    errors.report({9, "Datentyp passt nicht", "PRICE", 0, {}});
    // The first error was shown and turned the handler off; only the second reaches the sink, so
    // the two ways do not overlap.
    EXPECT_EQ(ui.texts("message").size(), 1u);
    EXPECT_EQ(defaults, std::vector<std::string>{"[9] Datentyp passt nicht (PRICE)"});
}

TEST_F(HandlerFixture, SavingKeepsTheFailingStepsNumber) {
    // A leftover number, to prove that `SetErrSave` clears it.
    globals.lasterror = 77;
    errors.SetErrSave();
    EXPECT_EQ(globals.lasterror, 0);
    errors.report(failure);  // a failing step
    // a succeeding step reports nothing
    EXPECT_EQ(globals.lasterror, 1705);
    EXPECT_TRUE(ui.calls().empty());
    // Going back to showing must not touch `lasterror`, so a caller can restore the handler first
    // and read the number afterwards.
    errors.SetErrShow();
    EXPECT_EQ(globals.lasterror, 1705);
}

TEST_F(HandlerFixture, FixedMessagesAndQuietOperations) {
    FunctionKeyMenuError(ui);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "Schwerer Fehler: Men\xFCpunkt kann nicht ausgef\xFChrt werden!");
    EXPECT_EQ(ui.calls()[0].title, "Taldor Cashpoint");
    EXPECT_EQ(ui.calls()[0].type, boxtype::kOk + boxtype::kIconStop);
    EXPECT_EQ(ui.calls()[0].timeout, 5000);
    // Still 0, as the menu message bypasses the global handler.
    EXPECT_EQ(globals.lasterror, 0);
    EXPECT_EQ(ExMsgBox("Text", 4 + 32, "Titel", 0), 0);
    EXPECT_EQ(ExMsgBox("", 0, "", 100000), 0);
    EventLog("VK", 12, "Info", 3, 4);
    // The count is still that of the one menu box.
    EXPECT_EQ(ui.calls().size(), 1u);
}

}  // namespace
}  // namespace portiva
