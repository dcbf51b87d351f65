/*
 * Checks how the D-Bus session service file is written, replaced and removed, and how a failing
 * write is reported. The fixture sets XDG_DATA_HOME before each test body runs, so the paths
 * worked out there fall inside its own temporary folder.
 */
#include "service_registration.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace plenvo {
namespace {

// Points XDG_DATA_HOME at a temporary folder for one test and restores it afterwards.
class ServiceRegistrationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = qgetenv("XDG_DATA_HOME");
        // qgetenv gives an empty array both for an unset variable and for an empty one, so this
        // flag is needed to restore the right state.
        hadValue_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    }
    void TearDown() override {
        if (hadValue_) {
            qputenv("XDG_DATA_HOME", saved_);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    }
    QTemporaryDir dir;

  private:
    QByteArray saved_;
    bool hadValue_ = false;
};

TEST_F(ServiceRegistrationTest, WritesAndRemovesTheSessionServiceFile) {
    const QString file = dir.filePath("dbus-1/services/Plenvo.PlenvoItf.service");
    EXPECT_EQ(automationServiceFile(), file);
    QString error;
    ASSERT_TRUE(registerAutomationClass("/opt/plenvo/bin/plenvo", &error)) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              "[D-BUS Service]\nName=Plenvo.PlenvoItf\nExec=/opt/plenvo/bin/plenvo -AUTOMATION\n");
    // The same QFile is opened again below, and opening one that is still open fails.
    f.close();
    // Registering again replaces the file.
    ASSERT_TRUE(registerAutomationClass("/opt/neu/plenvo", &error));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Exec=/opt/neu/plenvo -AUTOMATION"));
    f.close();
    EXPECT_TRUE(unregisterAutomationClass(&error));
    EXPECT_FALSE(QFile::exists(file));
    // Nothing registered: still success.
    EXPECT_TRUE(unregisterAutomationClass(&error));
}

TEST_F(ServiceRegistrationTest, ExecLineKeepsAnAwkwardPathOneWord) {
    // Inside single quotes an apostrophe has to close the quotes, follow escaped and reopen them:
    // it's becomes 'it'\''s'.
    EXPECT_TRUE(automationServiceText("/opt/mein plenvo/it's/plenvo")
                    .contains("Exec='/opt/mein plenvo/it'\\''s/plenvo' -AUTOMATION\n"));
}

TEST_F(ServiceRegistrationTest, UnwritableFolderIsReported) {
    // A plain file in the folder's place makes the write fail even for root, which removed
    // permissions would not.
    QFile blocker(dir.filePath("dbus-1"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    QString error;
    EXPECT_FALSE(registerAutomationClass("/opt/plenvo", &error));
    EXPECT_TRUE(error.contains("Plenvo.PlenvoItf.service")) << error.toStdString();
}

}  // namespace
}  // namespace plenvo
