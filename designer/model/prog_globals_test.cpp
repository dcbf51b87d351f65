/*
 * Tests where the settings file is placed, what is read from it and when it is written, using a
 * temporary folder for each case; a last test covers the start switches of the command line. The
 * settings tests follow the program's own order: construct, read, then write at the end.
 */
#include "designer/model/prog_globals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "designer/model/start_mode.h"

namespace plenvo {
namespace {

// A file that cannot be opened reads as empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ProgGlobals, AFirstRunWritesAnEmptyLabelDirOnceAtTheEnd) {
    QTemporaryDir dir;
    tProgGlobals g(dir.filePath("plenvo"), dir.filePath("config"));
    EXPECT_EQ(g.iniPath(), dir.filePath("plenvo.INI"));
    g.read();
    EXPECT_TRUE(g.needsWriting);
    EXPECT_TRUE(g.labelDir.isEmpty());
    ASSERT_TRUE(g.writeIfNeeded());
    EXPECT_EQ(readAll(g.iniPath()), "[GENERAL]\r\nLABELDIR=\r\n");
    EXPECT_FALSE(g.needsWriting);
}

// The LABELDIR under [Andere] is a decoy that must be ignored. The real one checks lower-case
// names, blanks around key and value, and the byte E4, which is "ä" in Windows-1252. Comparing the
// whole content afterwards proves that nothing was written.
TEST(ProgGlobals, AnExistingFileGivesTheFolderAndIsNotRewritten) {
    QTemporaryDir dir;
    const QByteArray content =
        "; Kommentar\r\n[Andere]\r\nLABELDIR=falsch\r\n[general]\r\n"
        "  labeldir = C:\\Etiketten\\M\xE4rz \r\nDataDir=/srv/daten\r\n";
    QFile f(dir.filePath("PLENVO.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    tProgGlobals g(dir.filePath("PLENVO.EXE"), dir.filePath("config"));
    g.read();
    EXPECT_FALSE(g.needsWriting);
    EXPECT_EQ(g.labelDir, QString::fromUtf8("C:\\Etiketten\\März"));
    EXPECT_EQ(g.dataDir, "/srv/daten");
    EXPECT_TRUE(g.writeIfNeeded());
    EXPECT_EQ(readAll(f.fileName()), content);
}

TEST(ProgGlobals, AReadOnlyProgramFolderSendsTheFileToTheConfigFolder) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("bin");
    // Read and execute rights without write, which is how an installed program folder looks to a
    // normal user.
    QFile::setPermissions(dir.filePath("bin"), QFile::ReadOwner | QFile::ExeOwner);
    tProgGlobals g(dir.filePath("bin/plenvo"), dir.filePath("config"));
    // Has to be asked while the folder is still locked. Root may write regardless of the
    // permission bits, so the expected path would not come up and the test is skipped.
    const bool rootCanWrite = QFileInfo(dir.filePath("bin")).isWritable();
    // Gives the write right back before any exit from the test, so that the temporary folder can
    // be removed.
    QFile::setPermissions(dir.filePath("bin"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (rootCanWrite) GTEST_SKIP() << "the folder stays writable for root";
    EXPECT_EQ(g.iniPath(), dir.filePath("config/plenvo.INI"));
}

// A leading slash alone does not make a switch: "/tmp/a.plv" is a template path. With two dashes
// "--automation" is no switch either and is taken as the file name. Next to "-regserver" the file
// "a.plv" is dropped.
TEST(StartMode, SwitchesInAnyCaseWithSlashOrDash) {
    struct Case {
        QStringList args;
        StartMode mode;
        QString file;
    } cases[] = {
        {{}, StartMode::User, {}},
        {{"/tmp/a.plv"}, StartMode::User, "/tmp/a.plv"},
        {{"-Automation"}, StartMode::Automation, {}},
        {{"/EMBEDDING"}, StartMode::Automation, {}},
        {{"a.plv", "-regserver"}, StartMode::Register, {}},
        {{"/UnRegServer"}, StartMode::Unregister, {}},
        {{"--automation"}, StartMode::User, "--automation"},
    };
    for (const auto& c : cases) {
        const StartOptions o = parseStartOptions(c.args);
        EXPECT_EQ(o.mode, c.mode) << c.args.join(' ').toStdString();
        EXPECT_EQ(o.templateFile, c.file) << c.args.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace plenvo
