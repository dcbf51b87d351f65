// A private D-Bus session bus for end-to-end tests: a dbus-daemon started on a Unix socket in a
// temporary folder, with that folder's dbus-1/services as its only service folder (where the
// programs' -REGSERVER writes when XDG_DATA_HOME points there), so that activation starts the
// test's own servers with the environment given. Stopped when the object goes.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <optional>

namespace plenvo::testing {

class SessionBus {
  public:
    ~SessionBus() { stop(); }

    // The folder to use as XDG_DATA_HOME for registration.
    QString dataHome() const { return dir_.filePath("data"); }
    QString serviceDir() const { return dataHome() + "/dbus-1/services"; }

    // Starts the daemon; activated services get `env`. A reason when it cannot start.
    std::optional<QString> start(const QProcessEnvironment& env) {
        QDir().mkpath(serviceDir());
        const QString config = dir_.filePath("bus.conf");
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write bus.conf");
        f.write(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
            "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=" +
            QFile::encodeName(dir_.path()) + "</listen><servicedir>" +
            QFile::encodeName(serviceDir()) +
            "</servicedir>\n<policy context=\"default\"><allow send_destination=\"*\" "
            "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
            "</busconfig>\n");
        f.close();
        daemon_.setProcessEnvironment(env);
        daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address"});
        if (!daemon_.waitForStarted(5000)) return QStringLiteral("dbus-daemon does not start");
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (address_.isEmpty()) return QStringLiteral("dbus-daemon gave no address");
        return std::nullopt;
    }
    void stop() {
        if (daemon_.state() == QProcess::NotRunning) return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) daemon_.kill(), daemon_.waitForFinished();
    }
    const QString& address() const { return address_; }

  private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

}  // namespace plenvo::testing
