// The automation server: the class `Plenvo.PlenvoItf` on the D-Bus session bus, its single-use
// class factory and the one automation object of the process.
//
// A process started for the class (`-AUTOMATION`) calls `start`: the factory is exported at
// `/Factory` (interface `Plenvo.ClassFactory`) and the process owns the class's well-known name.
// The first `CreateInstance` creates the object `TPlenvoItf` at `/PlenvoItf`, releases the
// well-known name, so that the next host's call activates a new process, and answers the
// process's unique bus name and the object's path; a further `CreateInstance` fails. The
// process is done (`finished` is called) when the creating host calls `Release` or leaves the
// bus.
//
// The server owns the factory, the object, their exported QObjects and the watch on the host; it
// borrows the designer's context, the program's automation target and the bus connection. One
// per process; main thread only.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace plenvo {

class AutomationTarget;
class DesignerContext;
class TPlenvoItf;

class AutomationServer {
  public:
    AutomationServer(DesignerContext& context, AutomationTarget& target, const QDBusConnection& bus,
                     std::function<void()> finished);
    ~AutomationServer();

    // Exports the factory and takes the class name; false with the reason.
    bool start(QString* error);
    // The factory's work for the host `caller`; false with the reason when an object exists.
    bool CreateInstance(const QString& caller, QString& busName, QDBusObjectPath& path,
                        QString* error);

    // The automation object once created.
    TPlenvoItf* object() const { return itf_.get(); }
    const QString& host() const { return host_; }

  private:
    void end();

    DesignerContext& context_;
    AutomationTarget& target_;
    QDBusConnection bus_;
    std::function<void()> finished_;
    std::unique_ptr<QObject> factoryObject_;
    std::unique_ptr<TPlenvoItf> itf_;
    std::unique_ptr<QObject> itfObject_;
    std::unique_ptr<QDBusServiceWatcher> hostWatch_;
    QString host_;
    bool ended_ = false;
};

}  // namespace plenvo
