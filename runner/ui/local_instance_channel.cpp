#include "runner/ui/local_instance_channel.h"

#include <QLocalSocket>
#include <QWidget>

#include "runner/core/instance_lock.h"

namespace portiva {

LocalInstanceChannel::~LocalInstanceChannel() {
    close();
}

QString LocalInstanceChannel::socketPath(const std::string& mutexName) {
    QString path = QString::fromStdString(InstanceLock::pathFor(mutexName));
    path.chop(int(sizeof ".lock") - 1);
    return path + QStringLiteral(".socket");
}

void LocalInstanceChannel::raiseRunning(const std::string& name) {
    QLocalSocket socket;
    socket.connectToServer(socketPath(name));
    if (!socket.waitForConnected(500)) return;  // the first one has no window to raise
    socket.write("raise\n");
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
}

void LocalInstanceChannel::listen(const std::string& name) {
    const QString path = socketPath(name);
    // Only the holder of the instance lock gets here, so a socket file left by a killed
    // runner is stale and may go.
    QLocalServer::removeServer(path);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::WorldAccessOption);
    if (!server_->listen(path)) {
        server_.reset();  // without the socket a second start just cannot raise us
        return;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        QLocalSocket* client = server_->nextPendingConnection();
        QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] {
            if (client->readAll().startsWith("raise") && window_) {
                window_->showNormal();
                window_->raise();
                window_->activateWindow();
            }
            client->deleteLater();
        });
    });
}

void LocalInstanceChannel::close() {
    if (!server_) return;
    const QString path = server_->fullServerName();
    server_.reset();
    QLocalServer::removeServer(path);
}

}  // namespace portiva
