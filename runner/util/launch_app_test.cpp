// LaunchApp with real programs (the system's shell), waiting, not waiting and failing.
#include "runner/util/launch_app.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "runner/util/atomic_file.h"
#include "runner/util/fake_system.h"
#include "runner/util/recording_user_interface.h"

namespace portiva {
namespace {

// Besides plain words, the cases pin down that a tab separates like a blank, that backslashes stay
// literal, and that a quoted empty word counts while an empty line has no words.
TEST(LaunchAppTest, CommandLinesSplitLikeWindowsPrograms) {
    using Words = std::vector<std::string>;
    const std::pair<const char*, Words> cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog   a\tb ", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" /s", {"C:\\Program Files\\x.exe", "/s"}},
        {"sh -c \"exit 4\"", {"sh", "-c", "exit 4"}},
        {"a \"\" b", {"a", "", "b"}},
        {"", {}},
    };
    for (const auto& [line, words] : cases)
        EXPECT_EQ(splitCommandLine(line), words) << line;
}

// "mi" shows that a text shorter than three letters matches no mode, even though it begins like
// "MIN".
TEST(LaunchAppTest, WindowModesByTheirFirstThreeLetters) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"hidden", 0},        {"NORMAL", 1},      {"minimized", 2},
        {"MiNiMiZeD", 2},     {"Min", 2},         {"maximized", 3},
        {"mi", std::nullopt}, {"", std::nullopt}, {"other", std::nullopt},
    };
    for (const auto& [mode, shown] : cases)
        EXPECT_EQ(showMode(mode), shown) << mode;
}

class LaunchAppRunTest : public ::testing::Test {
  protected:
    int launch(const std::string& line, const std::string& dir = {}, const std::string& mode = {},
               bool noWait = false) {
        return launcher_.LaunchApp(line, dir, mode, noWait, ui_);
    }
    testing::FakeSystem dir_;
    RecordingUserInterface ui_;
    // Declared last and so destroyed first: its destructor reaps while the other members still
    // exist.
    Launcher launcher_;
};

TEST_F(LaunchAppRunTest, ExitCodesOfRealPrograms) {
    EXPECT_EQ(launch("sh -c \"exit 3\""), 3);
    // The shell kills itself with signal 9, so the result is 128 + 9 = 137 and not an exit code.
    EXPECT_EQ(launch("/bin/sh -c \"kill -9 $$\""), 128 + 9);
    // The show mode reaches the program as its window hint.
    EXPECT_EQ(launch("sh -c \"exit ${PORTIVA_SHOWMODE:-9}\"", {}, "miniMIZED"), 2);
    EXPECT_EQ(launch("sh -c \"exit ${PORTIVA_SHOWMODE:-9}\"", {}, "MAXIMIZED"), 3);
    // "Fenster" names no mode, so the launcher sets no variable and the shell falls back to 9.
    EXPECT_EQ(launch("sh -c \"exit ${PORTIVA_SHOWMODE:-9}\"", {}, "Fenster"), 9);
    // The exit code 0 proves both hints: with another platform value, "test" fails and its
    // non-zero code becomes the result.
    EXPECT_EQ(launch("sh -c \"test $QT_QPA_PLATFORM = offscreen && exit $PORTIVA_SHOWMODE\"", {},
                     "HIDDEN"),
              0);
    EXPECT_TRUE(ui_.texts("message").empty());
}

TEST_F(LaunchAppRunTest, InTheStartDirectoryWhileServingEvents) {
    // The sleep of 0.5 s spans two full steps of 200 ms, which gives the event count below its
    // lower bound. here.txt is a relative name, so finding it under the root also proves the
    // directory.
    EXPECT_EQ(launch("sh -c \"sleep 0.5; pwd > here.txt; exit 5\"", dir_.root()), 5);
    EXPECT_EQ(readWholeFile(dir_.path("/here.txt")), dir_.root() + "\n");
    EXPECT_GE(ui_.texts("events").size(), 2u);  // 200 ms steps
}

TEST_F(LaunchAppRunTest, NoWaitReturnsWhileTheProgramRuns) {
    // The two seconds leave time to see that "done" does not exist yet when the call returns.
    EXPECT_EQ(launch("sh -c \"sleep 2; touch done\"", dir_.root(), {}, true), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_.path("/done")));
    EXPECT_TRUE(ui_.texts("events").empty());
    // Polls for at most 200 times 50 ms, about 10 s, and stops as soon as the file appears.
    for (int i = 0; i < 200 && !std::filesystem::exists(dir_.path("/done")); ++i)
        ::usleep(50'000);
    EXPECT_TRUE(std::filesystem::exists(dir_.path("/done")));
}

TEST_F(LaunchAppRunTest, AProgramThatCannotStartGivesMinusOneAndTheMessage) {
    // The first two cases fail before anything is spawned; the third has a valid program but a
    // missing start directory, so there the error comes from posix_spawn.
    const struct {
        std::string line, dir;
        const char* code;
    } cases[] = {
        {"portiva-gibt-es-nicht /x", {}, "2"},
        {"", {}, "2"},
        {"sh -c \"exit 0\"", "/portiva/kein/ordner", "2"},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each case lets the check below demand exactly one call.
        RecordingUserInterface ui;
        EXPECT_EQ(launcher_.LaunchApp(c.line, c.dir, {}, false, ui), -1) << c.line;
        ASSERT_EQ(ui.calls().size(), 1u);
        EXPECT_EQ(ui.calls()[0].text, std::string("Fehler bei CreateProcess, Code: ") + c.code);
        EXPECT_EQ(ui.calls()[0].title, "LaunchApp-Fehler");
        EXPECT_EQ(ui.calls()[0].timeout, 5000);
    }
}

}  // namespace
}  // namespace portiva
