// FTP servers for the FTP client's tests, each with a private folder on 127.0.0.1: Python's
// pyftpdlib (ftp_server.py, one user with a password) and vsftpd with a private configuration
// (anonymous, writable, text-mode conversion on). The test folder goes when the object goes.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "server_process.h"

namespace portiva::testing {

// The first three run the same Python script: PyftpdlibIis asks it for another listing format,
// PyftpdlibCp1252 for file names in Windows-1252.
enum class FtpServerKind { Pyftpdlib, PyftpdlibIis, PyftpdlibCp1252, Vsftpd };

// The constructor starts the server at once. A missing program or a failed start doesn't throw but
// ends up in problem(), which a test has to ask before it connects.
class FtpTestServer {
  public:
    explicit FtpTestServer(FtpServerKind kind) : kind_(kind) {
        char pattern[] = "/tmp/ftp-test-XXXXXX";
        base_ = ::mkdtemp(pattern);
        // Only root is served. The configuration, the log and the empty folder lie beside it, so
        // they never turn up in a listing.
        root_ = base_ / "root";
        std::filesystem::create_directories(root_);
        if (kind == FtpServerKind::Vsftpd) {
            startVsftpd();
        } else {
            startPyftpdlib();
        }
    }
    ~FtpTestServer() {
        // The server has to end first, or it could still write into the folder while it is being
        // removed.
        process_.reset();
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }

    // Empty when the server runs, else why it could not start.
    const std::string& problem() const { return problem_; }
    // Without a process, as when the program isn't installed, the port is 0.
    int port() const { return process_ ? process_->port() : 0; }
    const std::filesystem::path& root() const { return root_; }
    // The folder a login ends in, as the server names it.
    std::string loginFolder() const {
        // vsftpd runs as the launching user here and names the folder by its full path; pyftpdlib
        // calls the same folder "/".
        return kind_ == FtpServerKind::Vsftpd ? root_.string() : "/";
    }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    FtpServerKind kind() const { return kind_; }

    std::string read(const std::string& name) const {
        // Goes straight to the disk and not through FTP, so the client under test can't hide its
        // own mistakes. A missing file reads as empty.
        std::ifstream in(root_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write(const std::string& name, const std::string& bytes) const {
        // An ofstream doesn't create folders, so a name such as "a/b.txt" needs them first.
        std::filesystem::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }

  private:
    void startPyftpdlib() {
        user_ = "kasse";
        password_ = "Geheim-7731";
        if (!std::filesystem::exists("/usr/lib/python3/dist-packages/pyftpdlib")) {
            problem_ = "pyftpdlib is not installed (python3-pyftpdlib)";
            return;
        }
        std::vector<std::string> argv = {"/usr/bin/python3", SERVER_DIR "/ftp_server.py", "--root",
                                         root_.string()};
        if (kind_ == FtpServerKind::PyftpdlibIis) argv.insert(argv.end(), {"--listing", "iis"});
        if (kind_ == FtpServerKind::PyftpdlibCp1252) {
            argv.insert(argv.end(), {"--encoding", "cp1252"});
        }
        // The login travels in the environment, since other users can often see a command line in
        // the process list.
        process_ = std::make_unique<ServerProcess>(
            argv,
            std::vector<std::string>{"FTP_TEST_USER=" + user_, "FTP_TEST_PASSWORD=" + password_});
        if (!process_->running()) problem_ = "pyftpdlib did not start";
    }

    void startVsftpd() {
        user_ = "anonymous";
        const std::string program = "/usr/sbin/vsftpd";
        if (!std::filesystem::exists(program)) {
            problem_ = "vsftpd is not installed";
            return;
        }
        // The port is part of the configuration file, so it has to be chosen before the process
        // starts and is then handed to ServerProcess too.
        const int port = freeLoopbackPort();
        std::filesystem::create_directories(base_ / "empty");
        // A fixed mode, so the umask of whoever runs the tests has no influence.
        std::filesystem::permissions(root_, std::filesystem::perms(0755));
        const std::string conf = (base_ / "vsftpd.conf").string();
        // background=NO keeps vsftpd in the foreground, so the process started is the server
        // itself and can be ended. Without the two ascii options it would accept text mode but
        // transfer the bytes unchanged, and the line end tests would fail.
        std::ofstream(conf) << "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" << port
                            << "\nbackground=NO\nrun_as_launching_user=YES\n"
                               "anonymous_enable=YES\nno_anon_password=YES\nanon_root="
                            << root_.string()
                            << "\nlocal_enable=NO\nwrite_enable=YES\nanon_upload_enable=YES\n"
                               "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
                               "anon_umask=022\nseccomp_sandbox=NO\nsecure_chroot_dir="
                            << (base_ / "empty").string()
                            << "\nascii_upload_enable=YES\nascii_download_enable=YES\n"
                               "xferlog_enable=NO\nsyslog_enable=NO\nvsftpd_log_file="
                            << (base_ / "log").string() << "\nftp_username=" << currentUser()
                            << "\n";
        process_ = std::make_unique<ServerProcess>(std::vector<std::string>{program, conf},
                                                   std::vector<std::string>{}, port);
        if (!process_->running()) problem_ = "vsftpd did not start with a private configuration";
    }

    static std::string currentUser() {
        const passwd* pw = ::getpwuid(::getuid());
        // getpwuid gives null for a user id without an entry, as happens in containers. The name
        // is copied at once, since the library may reuse its buffer.
        return pw != nullptr ? pw->pw_name : "root";
    }

    FtpServerKind kind_;
    std::filesystem::path base_, root_;
    std::string user_, password_, problem_;
    std::unique_ptr<ServerProcess> process_;
};

}  // namespace portiva::testing
