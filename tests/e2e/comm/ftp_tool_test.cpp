// portiva-ftp against pyftpdlib on loopback: settings from the runner's settings file, the
// password from it or from the environment, never from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ftp_servers.h"
#include "tool_run.h"

namespace portiva {
namespace {

namespace fs = std::filesystem;
using testing::FtpServerKind;
using testing::FtpTestServer;
using testing::runTool;

const std::string kTool = BUILD_BIN_DIR "/portiva-ftp";

// Each test has its own server and its own base folder. A test writes TILVERO.INI with settings()
// and then starts the real binary with tool(), so settings() has to come first.
class FtpTool : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = std::make_unique<FtpTestServer>(FtpServerKind::Pyftpdlib);
        if (!server_->problem().empty()) GTEST_SKIP() << server_->problem();
        char pattern[] = "/tmp/ftp-tool-XXXXXX";
        base_ = ::mkdtemp(pattern);
    }
    void TearDown() override {
        std::error_code ec;
        // TearDown also runs after a skip in SetUp. base_ is then still empty, and there is no
        // folder to remove.
        if (!base_.empty()) fs::remove_all(base_, ec);
    }
    // Opening the stream truncates the file, so a second call replaces the earlier settings while
    // the file keeps its permissions. `extra` lands in the [FTP] section and needs its own CRLF
    // line ends.
    void settings(const std::string& extra) {
        std::ofstream(base_ / "TILVERO.INI")
            << "[FTP]\r\nSERVER=FTP://127.0.0.1\r\nUSER=" << server_->user()
            << "\r\nPORT=" << server_->port() << "\r\n"
            << extra;
    }
    testing::ToolResult tool(std::vector<std::string> args, std::vector<std::string> env = {}) {
        // --base goes in front of the command: {"dir"} becomes --base <folder> dir.
        args.insert(args.begin(), {"--base", base_.string()});
        return runTool(kTool, args, env);
    }
    std::string passwordEnv() const { return "PORTIVA_FTP_PASSWORD=" + server_->password(); }

    std::unique_ptr<FtpTestServer> server_;
    fs::path base_;
};

TEST_F(FtpTool, CommandsWithThePasswordFromTheEnvironment) {
    settings("PASSIVE=1\r\n");
    std::ofstream(base_ / "bericht 1.txt") << "Umsatz";
    auto r =
        tool({"put", (base_ / "bericht 1.txt").string(), "M\xC3\xBCller.txt"}, {passwordEnv()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(server_->read("Müller.txt"), "Umsatz");
    r = tool({"mkdir", "export"}, {passwordEnv()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = tool({"dir"}, {passwordEnv()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The listing must show both the file put above and the directory made by mkdir, so this order
    // of commands matters.
    EXPECT_NE(r.out.find("Müller.txt"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("<DIR>"), std::string::npos) << r.out;
    r = tool({"get", "M\xC3\xBCller.txt", (base_ / "zurueck.txt").string()}, {passwordEnv()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::ifstream back(base_ / "zurueck.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), "Umsatz");
    r = tool({"command", "SYST"}, {passwordEnv()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // 215 is the FTP reply code for SYST, so the server's reply has to open the output unchanged.
    EXPECT_TRUE(r.out.starts_with("215 ")) << r.out;
    r = tool({"rmdir", "export"}, {passwordEnv()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(FtpTool, PasswordsAndFailures) {
    // From the settings file, with a warning when others may read it.
    settings("PASSWORD=" + server_->password() + "\r\n");
    // The mode is set explicitly so that the warning does not depend on the umask. With 0600
    // below, stderr must be empty.
    fs::permissions(base_ / "TILVERO.INI", fs::perms(0644));
    auto r = tool({"command", "NOOP"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Warnung"), std::string::npos) << r.err;
    fs::permissions(base_ / "TILVERO.INI", fs::perms(0600));
    r = tool({"command", "NOOP"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // Drops the PASSWORD line, so from here on a password can only come from the environment.
    settings("");
    r = tool({"--password", "x", "dir"});
    // Exit code 2 stands for a wrong command line, here and for the unknown command below. 1
    // stands for a refused login or a failed transfer.
    EXPECT_EQ(r.exitCode, 2);
    const std::string wrong = "Falsches-Passwort-1";
    r = tool({"dir"}, {"PORTIVA_FTP_PASSWORD=" + wrong});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Fehler 1: 530"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(wrong), std::string::npos);
    r = tool({"get", "fehlt.txt", (base_ / "x").string()}, {passwordEnv()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Fehler 78"), std::string::npos) << r.err;
    // A failed get must not leave an empty local file behind.
    EXPECT_FALSE(fs::exists(base_ / "x"));
    EXPECT_EQ(tool({"hole"}).exitCode, 2);
    EXPECT_EQ(runTool(kTool, {"--help"}).exitCode, 0);
}

}  // namespace
}  // namespace portiva
