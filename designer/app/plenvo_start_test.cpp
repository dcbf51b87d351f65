// The designer program started as a process: version and help, the registration switches (the
// service file of the automation class), and the settings file beside the program (written once
// when missing, never rewritten).
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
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
    // `headless`: without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM, as on a machine without X.
    int run(const QStringList& args, bool headless = false) {
        QProcess p;
        // Registration writes the service file under XDG_DATA_HOME: keep it in the test's folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        if (headless) {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                env.remove(name);
        }
        p.setProcessEnvironment(env);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(20000)) << "plenvo did not end";
        out = QString::fromUtf8(p.readAllStandardOutput());
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QByteArray ini() const {
        QFile f(dir.filePath("plenvo.INI"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    QTemporaryDir dir;
    QString program;
    QString out, err;
};

TEST_F(PlenvoStart, WithoutADisplayTheDesignerSaysSoAndRegistrationStillWorks) {
    for (const QStringList& args : {QStringList{}, QStringList{"VORLAGE.PLV"}}) {
        EXPECT_EQ(run(args, true), 1) << args.join(' ').toStdString();
        EXPECT_EQ(err, QString::fromUtf8("plenvo: der Designer braucht eine Anzeige (weder DISPLAY "
                                         "noch WAYLAND_DISPLAY ist gesetzt).\n"));
    }
    EXPECT_EQ(run({"-REGSERVER"}, true), 0) << err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("data/dbus-1/services/Plenvo.PlenvoItf.service")));
}

TEST_F(PlenvoStart, VersionAndHelpAnswerWithoutAWindow) {
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_EQ(out, "plenvo 1.1.0.9\n");
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_TRUE(out.startsWith("Aufruf: plenvo")) << out.toStdString();
    EXPECT_EQ(ini(), "(missing)");  // nothing read or written for these
}

TEST_F(PlenvoStart, RegistrationSwitchesEndTheProgramAndTheFirstRunWritesTheSettings) {
    const QString service = dir.filePath("data/dbus-1/services/Plenvo.PlenvoItf.service");
    struct Case {
        const char* sw;
        bool registered;
    };
    for (const Case c :
         {Case{"-REGSERVER", true}, Case{"/unregserver", false}, Case{"-RegServer", true}}) {
        EXPECT_EQ(run({QString::fromLatin1(c.sw)}), 0) << c.sw;
        EXPECT_EQ(ini(), "[GENERAL]\r\nLABELDIR=\r\n") << c.sw;
        EXPECT_EQ(QFile::exists(service), c.registered) << c.sw;
    }
    QFile f(service);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("-AUTOMATION"));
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
