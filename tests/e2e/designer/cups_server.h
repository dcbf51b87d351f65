// A private CUPS scheduler on loopback for printing tests, with PDF printers behind it.
//
// `start` writes a configuration into a temporary folder (its own spool, cache, state and log
// folders; a socket in that folder and a free port on 127.0.0.1, no sharing, no authentication)
// and runs `cupsd -f` on it; clients reach it through CUPS_SERVER = the socket, which `env()`
// carries. `addPdfPrinter` adds a printer on the cups-pdf backend whose files land in the
// server's `outDir()`. The cups-pdf backend reads its settings only from /etc/cups, one file per
// printer device ("cups-pdf-<name>.conf"): that one file is written there with a name unique to
// the server and removed again by `stop`. Needs root (the scheduler runs its backend as root);
// `start` answers why it cannot run otherwise. Tests only; the destructor stops the server.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <optional>

namespace plenvo::testing {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolRun runWithEnv(const QString& program, const QStringList& args,
                          const QProcessEnvironment& env, int timeoutMs = 120000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) p.kill(), p.waitForFinished();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

class CupsServer {
  public:
    ~CupsServer() { stop(); }

    // Starts the scheduler; the reason when it cannot.
    std::optional<QString> start() {
        if (geteuid() != 0) return QStringLiteral("the test CUPS server needs root");
        for (const char* tool : {"cupsd", "lpadmin", "lpstat"}) {
            if (QStandardPaths::findExecutable(tool, {"/usr/sbin", "/usr/bin", "/sbin"}).isEmpty())
                return QStringLiteral("%1 is not installed").arg(tool);
        }
        if (!QFile::exists("/usr/lib/cups/backend/cups-pdf"))
            return QStringLiteral("the cups-pdf backend is not installed");
        if (!dir_.isValid()) return QStringLiteral("no temporary folder");
        const QString root = dir_.path();
        QFile::setPermissions(root, QFileDevice::Permissions(0x7755));
        for (const char* sub :
             {"spool", "spool/tmp", "spool/cups-pdf", "cache", "state", "log", "run", "out"})
            QDir(root).mkpath(sub);
        QFile::setPermissions(root + "/spool/tmp", QFileDevice::Permissions(0x7777));
        QFile::setPermissions(root + "/out", QFileDevice::Permissions(0x7777));
        const int port = freePort();
        if (port <= 0) return QStringLiteral("no free port on 127.0.0.1");
        write("cupsd.conf", QStringLiteral("Listen 127.0.0.1:%1\nListen %2/run/cups.sock\n"
                                           "LogLevel info\nBrowsing No\nWebInterface No\n"
                                           "DefaultAuthType None\n"
                                           "<Location />\n  Order allow,deny\n  Allow all\n"
                                           "</Location>\n<Policy default>\n  <Limit All>\n"
                                           "    Order deny,allow\n  </Limit>\n</Policy>\n")
                                .arg(port)
                                .arg(root));
        write("cups-files.conf",
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                             "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
                             "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                             "SystemGroup root\n")
                  .arg(root));
        server_ = std::make_unique<QProcess>();
        server_->setProcessChannelMode(QProcess::MergedChannels);
        server_->start("cupsd",
                       {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
        if (!server_->waitForStarted(10000)) return QStringLiteral("cupsd does not start");
        for (int i = 0; i < 100; ++i) {
            if (lp("lpstat", {"-r"}).out.contains("scheduler is running")) return std::nullopt;
            if (server_->state() == QProcess::NotRunning) break;
            QThread::msleep(100);
        }
        return QStringLiteral("cupsd did not come up: %1 %2")
            .arg(QString::fromLocal8Bit(server_->readAll()), errorLog());
    }

    // Adds a PDF printer; false with the tool's text in `error`.
    bool addPdfPrinter(const QString& name, QString* error, bool makeDefault = false) {
        const QString device = QStringLiteral("plenvo-e2e-%1-%2").arg(getpid()).arg(name);
        const QString conf = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(device);
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write %1").arg(conf);
            return false;
        }
        const QString out = outDir();
        f.write(QStringLiteral("Out %1\nAnonDirName %1\nSpool %2/spool/cups-pdf\nLog %2/log\n"
                               "UserUMask 0000\n")
                    .arg(out, dir_.path())
                    .toLocal8Bit());
        f.close();
        backendConfs_ << conf;
        QStringList args = {"-p", name, "-E", "-v", "cups-pdf:/" + device, "-P", pdfPpd()};
        const ToolRun r = lp("lpadmin", args);
        if (r.exitCode != 0) {
            *error = QString::fromLocal8Bit(r.err);
            return false;
        }
        if (makeDefault) lp("lpadmin", {"-d", name});
        return true;
    }

    // Waits until every job has left the queue; false on time-out.
    bool waitForJobs(int timeoutMs = 90000) {
        for (int waited = 0; waited < timeoutMs; waited += 200) {
            if (lp("lpstat", {"-W", "not-completed", "-o"}).out.trimmed().isEmpty()) return true;
            QThread::msleep(200);
        }
        return false;
    }

    void stop() {
        if (server_ && server_->state() != QProcess::NotRunning) {
            server_->terminate();
            if (!server_->waitForFinished(10000)) server_->kill(), server_->waitForFinished();
        }
        server_.reset();
        for (const QString& conf : backendConfs_)
            QFile::remove(conf);
        backendConfs_.clear();
    }

    // The environment of a client of this server.
    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("CUPS_SERVER", dir_.path() + "/run/cups.sock");
        return e;
    }
    ToolRun lp(const QString& tool, const QStringList& args) const {
        return runWithEnv(tool, args, env(), 30000);
    }
    QString outDir() const { return dir_.path() + "/out"; }
    QString errorLog() const {
        QFile f(dir_.path() + "/log/error_log");
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(2000))
                                           : QString();
    }

  private:
    static int freePort() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) return -1;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = -1;
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        close(s);
        return port;
    }
    // The PPD the cups-pdf package installs.
    static QString pdfPpd() {
        for (const char* p : {"/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd",
                              "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd"}) {
            if (QFile::exists(p)) return p;
        }
        return "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
    }
    void write(const QString& name, const QString& text) {
        QFile f(dir_.path() + "/" + name);
        if (f.open(QIODevice::WriteOnly)) f.write(text.toLocal8Bit());
    }

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> server_;
    QStringList backendConfs_;
};

}  // namespace plenvo::testing
