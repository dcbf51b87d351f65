/*
 * Runs takeDataOption over a table of argument lists and compares the result, the remaining
 * arguments, the directory and the presence of an error text.
 */
#include "automation_start.h"

#include <gtest/gtest.h>

namespace plenvo {
namespace {

TEST(TakeDataOption, LeavesTheStartArgumentsWithoutIt) {
    struct Case {
        QStringList args, rest;
        QString dataDir;
        bool ok;
    } cases[] = {
        {{"ARTIKEL.PLV"}, {"ARTIKEL.PLV"}, "", true},
        {{"--data", "/daten", "ARTIKEL.PLV"}, {"ARTIKEL.PLV"}, "/daten", true},
        {{"-AUTOMATION", "--data=/mnt/lager"}, {"-AUTOMATION"}, "/mnt/lager", true},
        {{"--data", "/a", "--data", "/b"}, {}, "/b", true},
        {{"ARTIKEL.PLV", "--data"}, {"ARTIKEL.PLV", "--data"}, "", false},
        {{"--data="}, {"--data="}, "", false},
    };
    for (Case& c : cases) {
        QString dir, error;
        // The text is joined before the call, since takeDataOption changes c.args in place, and a
        // failure message should show the original arguments.
        const QString shown = c.args.join(' ');
        EXPECT_EQ(takeDataOption(c.args, dir, &error), c.ok) << shown.toStdString();
        EXPECT_EQ(c.args, c.rest) << shown.toStdString();
        EXPECT_EQ(dir, c.dataDir) << shown.toStdString();
        // An error text must be present exactly when the call fails.
        EXPECT_EQ(error.isEmpty(), c.ok) << shown.toStdString();
    }
}

}  // namespace
}  // namespace plenvo
