// portiva-mail against aiosmtpd and dovecot on loopback, with the runner's settings file and
// the passwords from the environment, never from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mail_servers.h"
#include "tool_run.h"

namespace portiva {
namespace {

namespace fs = std::filesystem;
using testing::kMailPassword;
using testing::kMailUser;
using testing::runTool;

// Runs the mail tool as a separate process against local servers and judges it by exit code,
// printed text, log file and stored message. Everything happens in one temporary folder, and the
// steps build on each other: the message sent first is the one the later mailbox checks count. The
// two servers meet in dovecot's maildir, which the SMTP server is given as its delivery place.
const std::string kTool = BUILD_BIN_DIR "/portiva-mail";

TEST(MailTool, SendAndCheck) {
    testing::MailFolder folder;
    if (!folder.hasCertificate()) GTEST_SKIP() << "openssl did not make a certificate";
    testing::DovecotServer dovecot(folder);
    testing::SmtpOptions o;
    // Without dovecot the options keep their default, so the sending half can still run; only the
    // mailbox half is skipped further down.
    if (dovecot.problem().empty()) o.maildir = dovecot.maildir();
    testing::SmtpTestServer smtp(folder, o);
    if (!smtp.problem().empty()) GTEST_SKIP() << smtp.problem();
    const fs::path base = folder.path() / "base";
    fs::create_directories(base);
    std::ofstream(base / "TILVERO.INI")
        << "[MAIL]\r\nSMTPSERVER=127.0.0.1\r\nSMTPPORT=" << smtp.port()
        << "\r\nSMTPUSER=" << kMailUser
        << "\r\nFROM=kasse7@filiale.example\r\nAUTH=2\r\nCAFILE=" << folder.cert()
        << "\r\nPOP3SERVER=127.0.0.1\r\nPOP3PORT=" << dovecot.pop3Port()
        << "\r\nIMAPSERVER=127.0.0.1\r\nIMAPPORT=" << dovecot.imapPort()
        << "\r\nPOP3USER=" << kMailUser << "\r\nLOG=" << (folder.path() / "mail.log").string()
        << "\r\n";
    std::ofstream(folder.path() / "text.txt") << "Guten Tag,\nanbei der Bericht.\n";
    std::ofstream(folder.path() / "bericht.csv") << "a;b\r\n";
    // One list serves both commands: send needs the SMTP password, check the POP3 one.
    const std::vector<std::string> env = {"PORTIVA_SMTP_PASSWORD=" + kMailPassword,
                                          "PORTIVA_POP3_PASSWORD=" + kMailPassword};
    auto r = runTool(kTool,
                     {"--base", base.string(), "send", "--to", "zentrale@example.com", "--subject",
                      "Bericht März", "--text", (folder.path() / "text.txt").string(), "--attach",
                      (folder.path() / "bericht.csv").string()},
                     env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string message = [&] {
        std::ifstream in(smtp.messagePath(1), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_NE(message.find("filename=\"bericht.csv\""), std::string::npos);
    std::ifstream logFile(folder.path() / "mail.log");
    const std::string log{std::istreambuf_iterator<char>(logFile), {}};
    EXPECT_NE(log.find("AUTH PLAIN"), std::string::npos) << log;
    // The log must show that a login took place, but never the password in clear text.
    EXPECT_EQ(log.find(kMailPassword), std::string::npos);

    EXPECT_EQ(runTool(kTool, {"--base", base.string(), "--password", "x", "check"}).exitCode, 2);
    // Same settings file and server as the successful send; only the password differs, so exit
    // code 1 comes from the login.
    r = runTool(kTool,
                {"--base", base.string(), "send", "--to", "a@example.com", "--subject", "x",
                 "--text", (folder.path() / "text.txt").string()},
                {"PORTIVA_SMTP_PASSWORD=falsch"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Fehler -7"), std::string::npos) << r.err;
    EXPECT_EQ(runTool(kTool, {"--help"}).exitCode, 0);

    // Skipping this late keeps the results of the sending checks above.
    if (!dovecot.problem().empty()) GTEST_SKIP() << dovecot.problem();
    dovecot.ownMail();
    for (const char* imap : {"", "--imap"}) {
        std::vector<std::string> args = {"--base", base.string(), "check"};
        // An empty entry adds no word, because runTool would hand it on as an empty argument.
        if (*imap) args.push_back(imap);
        r = runTool(kTool, args, env);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Both rounds expect one message, so the refused send must not have delivered and the
        // first check must leave the mail in place.
        EXPECT_TRUE(r.out.starts_with("Nachrichten: 1\n")) << r.out;
        EXPECT_NE(r.out.find("Bericht März"), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace portiva
