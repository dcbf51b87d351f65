// The designer program started as a process: version and help, the registration switches, and
// the settings file beside the program (written once when missing, never rewritten).
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class PlenvoStart : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        program = dir.filePath("plenvo");
        ASSERT_TRUE(QFile::copy(BUILD_BIN_DIR "/plenvo", program));
    }
    // Runs the copy with the arguments; its exit code, stdout kept in `out`.
    int run(const QStringList& args) {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(20000)) << "plenvo did not end";
        out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QByteArray ini() const {
        QFile f(dir.filePath("plenvo.INI"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    QTemporaryDir dir;
    QString program;
    QString out;
};

TEST_F(PlenvoStart, VersionAndHelpAnswerWithoutAWindow) {
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_EQ(out, "plenvo 1.1.0.9\n");
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_TRUE(out.startsWith("Aufruf: plenvo")) << out.toStdString();
    EXPECT_EQ(ini(), "(missing)");  // nothing read or written for these
}

TEST_F(PlenvoStart, RegistrationSwitchesEndTheProgramAndTheFirstRunWritesTheSettings) {
    for (const char* sw : {"-REGSERVER", "/unregserver", "-RegServer"}) {
        EXPECT_EQ(run({QString::fromLatin1(sw)}), 0) << sw;
        EXPECT_EQ(ini(), "[GENERAL]\r\nLABELDIR=\r\n") << sw;
    }
}

TEST_F(PlenvoStart, AnExistingSettingsFileIsNotRewritten) {
    const QByteArray existing = "[General]\r\nLabelDir=/srv/labels\r\n; Kommentar\r\n";
    {
        QFile f(dir.filePath("plenvo.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(existing);
    }
    EXPECT_EQ(run({"-REGSERVER"}), 0);
    EXPECT_EQ(ini(), existing);
}

}  // namespace
