/*
 * Tests the recent-files list in three steps: reading and adding in memory, replacing the section
 * in given contents, and a full round through the settings file with a second settings object
 * standing for the next program start.
 */
#include "recent_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "prog_globals.h"

namespace plenvo {
namespace {

TEST(RecentFiles, NewestFirstAtMostEightWithoutDoubles) {
    RecentFiles recent;
    // Two of these entries survive. FILE1 under [GENERAL] is in the wrong section, FILE9 is above
    // the limit, FILE2 is empty and FILE4 repeats the path of FILE1. FILE3 stands before file1 in
    // the text but sorts behind it.
    recent.read(
        "[GENERAL]\r\nFILE1=/nicht/hier.PLV\r\n[recent]\r\nFILE3=/c.PLV\r\n"
        "file1=/a.PLV\r\nFILE9=/zu/viel.PLV\r\nFILE2=\r\nFILE4=/a.PLV\r\n");
    EXPECT_EQ(recent.files(), QStringList({"/a.PLV", "/c.PLV"}));
    EXPECT_FALSE(recent.changed());
    recent.add("/c.PLV");
    EXPECT_EQ(recent.files(), QStringList({"/c.PLV", "/a.PLV"}));
    // Eight new paths push out both old ones, which leaves the first of the eight at the end.
    for (int i = 1; i <= 8; ++i)
        recent.add(QStringLiteral("/n%1.PLV").arg(i));
    ASSERT_EQ(recent.files().size(), 8);
    EXPECT_EQ(recent.files().front(), "/n8.PLV");
    EXPECT_EQ(recent.files().back(), "/n1.PLV");
    EXPECT_TRUE(recent.changed());
}

TEST(RecentFiles, WritingReplacesOnlyItsOwnSection) {
    RecentFiles recent;
    recent.add(QString::fromUtf8("/etiketten/Größe.PLV"));
    // The cases are a file without the section, one where two old entries shrink to one in front
    // of another section, and an empty file. The literals are broken before "e" because it is a
    // hex digit and would be read as part of the escape.
    struct Case {
        QByteArray before, after;
    } cases[] = {
        {"[GENERAL]\r\nLABELDIR=/x\r\n; Kommentar\r\n",
         "[GENERAL]\r\nLABELDIR=/x\r\n; Kommentar\r\n[RECENT]\r\nFILE1=/etiketten/Gr\xF6\xDF"
         "e.PLV\r\n"},
        {"[RECENT]\r\nFILE1=/alt.PLV\r\nFILE2=/b.PLV\r\n[GENERAL]\r\nLABELDIR=\r\n",
         "[RECENT]\r\nFILE1=/etiketten/Gr\xF6\xDF"
         "e.PLV\r\n[GENERAL]\r\nLABELDIR=\r\n"},
        {"",
         "[RECENT]\r\nFILE1=/etiketten/Gr\xF6\xDF"
         "e.PLV\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recent.replaceSection(c.before), c.after) << c.before.toStdString();
        // Reading the result back must give the same list, umlauts included.
        RecentFiles again;
        again.read(recent.replaceSection(c.before));
        EXPECT_EQ(again.files(), recent.files());
    }
}

TEST(RecentFiles, TheSettingsFileKeepsItAndItsOtherLines) {
    QTemporaryDir dir;
    const QByteArray existing = "[General]\r\nLabelDir=/srv/labels\r\n; Kommentar\r\n";
    {
        // The block closes the file, so its content is on disk before the settings read it.
        QFile f(dir.filePath("plenvo.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(existing);
    }
    tProgGlobals settings(dir.filePath("plenvo"), dir.filePath("config"));
    settings.read();
    ASSERT_TRUE(settings.writeIfNeeded());  // unchanged: not written
    settings.recent.add("/srv/labels/A.PLV");
    ASSERT_TRUE(settings.writeIfNeeded());
    QFile f(dir.filePath("plenvo.INI"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The lines from before keep their spelling, such as "LabelDir", and the section follows
    // behind them.
    EXPECT_EQ(f.readAll(), existing + "[RECENT]\r\nFILE1=/srv/labels/A.PLV\r\n");
    tProgGlobals next(dir.filePath("plenvo"), dir.filePath("config"));
    next.read();
    EXPECT_EQ(next.recent.files(), QStringList({"/srv/labels/A.PLV"}));
    EXPECT_EQ(next.labelDir, "/srv/labels");
}

}  // namespace
}  // namespace plenvo
