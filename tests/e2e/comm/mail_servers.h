// Mail servers for the mail client's tests on 127.0.0.1, each with a private folder: an SMTP
// server (Python aiosmtpd, smtp_server.py) with logins and TLS on a certificate the test
// makes, and dovecot (POP3 and IMAP, STARTTLS on the same certificate) with a private
// configuration, one user and a maildir. Passwords reach the servers through the environment
// or a file, never a command line. Everything goes when the object goes.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "server_process.h"
#include "tool_run.h"

namespace portiva::testing {

// The servers are set up with these two values and the tests log in with them, so both sides
// change together. The name is also part of the maildir path.
inline const std::string kMailUser = "kasse";
inline const std::string kMailPassword = "Geheim-7731";

// A private folder with a certificate for "localhost" and 127.0.0.1.
class MailFolder {
  public:
    MailFolder() {
        // mkdtemp writes the final name into its argument, so this has to be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/mail-test-XXXXXX";
        path_ = ::mkdtemp(pattern);
        // -nodes leaves the key without a passphrase, so the servers can load it unattended. The
        // IP entry in subjectAltName is needed because clients connect by address, and a check of
        // the name against CN=localhost alone would fail.
        const ToolResult r =
            runTool("/usr/bin/openssl",
                    {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", (path_ / "key.pem").string(), "-out",
                     (path_ / "cert.pem").string(), "-days", "2", "-subj", "/CN=localhost",
                     "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"});
        // A failure is only noted here. The fixtures ask hasCertificate() and skip the test.
        certificate_ = r.exitCode == 0;
    }
    ~MailFolder() {
        std::error_code ec;
        // The overload with an error code does not report a failed removal by an exception, which
        // would end the program when thrown from a destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    MailFolder(const MailFolder&) = delete;
    MailFolder& operator=(const MailFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool hasCertificate() const { return certificate_; }
    std::string cert() const { return (path_ / "cert.pem").string(); }
    std::string key() const { return (path_ / "key.pem").string(); }

  private:
    std::filesystem::path path_;
    bool certificate_ = false;
};

// The defaults give a STARTTLS server that accepts every recipient, delivers to no maildir and
// picks its own port.
struct SmtpOptions {
    std::string tls = "starttls";  // none, starttls, implicit
    std::string refuse;            // a recipient answered with 550
    std::string maildir;           // also deliver there
    int port = 0;
};

// Runs smtp_server.py as a child process and learns what happened from the files it leaves in
// store_. The constructor does not report a failed start by an exception of its own but through
// problem(), which has to be looked at before the server is used. The MailFolder must outlive the
// object.
class SmtpTestServer {
  public:
    SmtpTestServer(const MailFolder& folder, const SmtpOptions& o) {
        // Several servers may share one MailFolder; the running number keeps their stores apart:
        // smtp-1, smtp-2 and so on.
        store_ = folder.path() / ("smtp-" + std::to_string(++serial()));
        std::filesystem::create_directories(store_);
        if (!std::filesystem::exists("/usr/lib/python3/dist-packages/aiosmtpd")) {
            problem_ = "aiosmtpd is not installed (python3-aiosmtpd)";
            // process_ stays null on this path, which is why port() has to check it and returns 0.
            return;
        }
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         SERVER_DIR "/smtp_server.py",
                                         "--store",
                                         store_.string(),
                                         "--tls",
                                         o.tls,
                                         "--cert",
                                         folder.cert(),
                                         "--key",
                                         folder.key()};
        if (!o.refuse.empty()) argv.insert(argv.end(), {"--refuse", o.refuse});
        if (!o.maildir.empty()) argv.insert(argv.end(), {"--maildir", o.maildir});
        if (o.port != 0) argv.insert(argv.end(), {"--port", std::to_string(o.port)});
        process_ = std::make_unique<ServerProcess>(
            argv, std::vector<std::string>{"SMTP_TEST_USER=" + kMailUser,
                                           "SMTP_TEST_PASSWORD=" + kMailPassword});
        if (!process_->running()) problem_ = "aiosmtpd did not start";
    }
    const std::string& problem() const { return problem_; }
    int port() const { return process_ ? process_->port() : 0; }
    // The n-th message received (1 first), its envelope, and how often a client connected.
    std::string message(int n) const { return slurp(store_ / (std::to_string(n) + ".eml")); }
    std::string messagePath(int n) const {
        return (store_ / (std::to_string(n) + ".eml")).string();
    }
    std::string envelope(int n) const { return slurp(store_ / (std::to_string(n) + ".json")); }
    // The log has one line for each connection, so counting line ends counts connections. A log
    // that does not exist yet gives 0. Compare two readings instead of expecting an absolute
    // number, since the check at startup may connect as well.
    int connections() const {
        const std::string log = slurp(store_ / "connections.log");
        return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }

  private:
    static int& serial() {
        static int n = 0;
        return n;
    }
    // A missing file reads as an empty string; tests use this to see that no message arrived.
    static std::string slurp(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path store_;
    std::string problem_;
    std::unique_ptr<ServerProcess> process_;
};

// dovecot as root with a private configuration: POP3 and IMAP with STARTTLS required, one user,
// its maildir owned by dovecot's own user.
class DovecotServer {
  public:
    // The order counts: accounts are looked up first, then folders and ports are prepared, the
    // configuration is written from them, the maildir changes owner, and only then does dovecot
    // start. An early return leaves a reason in problem_ and no process.
    explicit DovecotServer(const MailFolder& folder) : base_(folder.path() / "dovecot") {
        if (::getuid() != 0) {
            problem_ = "dovecot needs root to start with a private configuration";
            return;
        }
        const passwd* owner = ::getpwnam("dovecot");
        if (owner != nullptr) {
            // Copied at once because getpwnam returns a pointer to static storage, which the
            // lookup of dovenull below may overwrite.
            uid_ = owner->pw_uid;
            gid_ = owner->pw_gid;
        }
        if (!std::filesystem::exists("/usr/sbin/dovecot") || owner == nullptr ||
            ::getpwnam("dovenull") == nullptr) {
            problem_ = "dovecot is not installed (dovecot-imapd, dovecot-pop3d)";
            return;
        }
        // new, cur and tmp are the three folders a maildir consists of. The user name is written
        // out here and has to match kMailUser, from which maildir() and deliver() build their
        // paths.
        for (const char* d :
             {"run", "state", "mail/kasse/new", "mail/kasse/cur", "mail/kasse/tmp"}) {
            std::filesystem::create_directories(base_ / d);
        }
        // mkdtemp creates the folder with mode 0700. Dovecot's processes run as other users and
        // could not pass through it to reach their files.
        std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
        std::filesystem::permissions(base_, std::filesystem::perms(0755));
        pop3Port_ = freeLoopbackPort();
        // Nothing listens on the first port yet, so the second search could return the same
        // number.
        do {
            imapPort_ = freeLoopbackPort();
        } while (imapPort_ == pop3Port_);
        std::ofstream(base_ / "users") << kMailUser << ":{PLAIN}" << kMailPassword << "\n";
        const std::string b = base_.string();
        // Logins are possible only after STARTTLS, and port 0 turns off the imaps and pop3s
        // listeners. The < before a path makes dovecot read the value from that file.
        // first_valid_uid is lowered because the uid of a system account would otherwise be too
        // small for a mail user.
        std::ofstream(base_ / "dovecot.conf")
            << "protocols = imap pop3\nlisten = 127.0.0.1\nbase_dir = " << b
            << "/run\nstate_dir = " << b << "/state\nlog_path = " << b
            << "/dovecot.log\nssl = required\nssl_cert = <" << folder.cert() << "\nssl_key = <"
            << folder.key()
            << "\nauth_mechanisms = plain login\ndisable_plaintext_auth = yes\n"
               "default_internal_user = dovecot\ndefault_internal_group = dovecot\n"
               "default_login_user = dovenull\nfirst_valid_uid = 1\nmail_location = maildir:"
            << b << "/mail/%u\npassdb {\n  driver = passwd-file\n  args = scheme=PLAIN " << b
            << "/users\n}\nuserdb {\n  driver = static\n  args = uid=" << uid_ << " gid=" << gid_
            << " home=" << b
            << "/mail/%u\n}\nservice imap-login {\n  chroot =\n  inet_listener imap {\n"
               "    address = 127.0.0.1\n    port = "
            << imapPort_
            << "\n  }\n  inet_listener imaps {\n    port = 0\n  }\n}\n"
               "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n"
               "    address = 127.0.0.1\n    port = "
            << pop3Port_
            << "\n  }\n  inet_listener pop3s {\n    port = 0\n  }\n}\n"
               "service anvil {\n  chroot =\n}\npop3_uidl_format = %08Xu%08Xv\n";
        // The folders were just created by root, while dovecot reads and deletes mail with the uid
        // and gid written into the configuration.
        ownMail();
        // -F keeps dovecot in the foreground, so the process started here is the server itself and
        // not a parent that exits at once.
        process_ = std::make_unique<ServerProcess>(
            std::vector<std::string>{"/usr/sbin/dovecot", "-F", "-c", b + "/dovecot.conf"},
            std::vector<std::string>{}, pop3Port_);
        if (!process_->running()) problem_ = "dovecot did not start";
    }

    const std::string& problem() const { return problem_; }
    // Meant for failure messages; empty if dovecot has not written a log.
    std::string log() const {
        std::ifstream in(base_ / "dovecot.log");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    int pop3Port() const { return pop3Port_; }
    int imapPort() const { return imapPort_; }
    std::string maildir() const { return (base_ / "mail" / kMailUser).string(); }
    // Puts a message straight into the box.
    void deliver(const std::string& name, const std::string& bytes) const {
        // Files in new are mail that no client has seen yet. The name is the file name in the box,
        // so using one twice overwrites the first message.
        std::ofstream(base_ / "mail" / kMailUser / "new" / name, std::ios::binary) << bytes;
        ownMail();
    }
    // Hands the maildir to dovecot's user after a delivery from outside.
    void ownMail() const {
        // The iterator yields what lies below mail but not mail itself, which therefore gets its
        // own chown after the loop.
        for (const auto& e : std::filesystem::recursive_directory_iterator(base_ / "mail")) {
            ::chown(e.path().c_str(), uid_, gid_);
        }
        ::chown((base_ / "mail").c_str(), uid_, gid_);
    }

  private:
    std::filesystem::path base_;
    std::string problem_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    int pop3Port_ = 0, imapPort_ = 0;
    // The last member is destroyed first, so the process handle goes before the paths and ports it
    // was started with.
    std::unique_ptr<ServerProcess> process_;
};

}  // namespace portiva::testing
