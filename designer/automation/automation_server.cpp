/*
 * Publishes a factory on the bus and later one object, each as a plain QObject whose adaptor child
 * carries the interface. start comes first, because it exports the factory through which hosts
 * reach CreateInstance. CreateInstance then gives up the class name and puts a watch on the host
 * in its place. The watch and the callback handed to the object's adaptor both lead to end, which
 * reports once.
 */
#include "automation_server.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

#include "class_factory_adaptor.h"
#include "dbus_call_object.h"
#include "dbus_names.h"
#include "plenvo_itf.h"
#include "plenvo_itf_adaptor.h"

namespace plenvo {

AutomationServer::AutomationServer(DesignerContext& context, AutomationTarget& target,
                                   const QDBusConnection& bus, std::function<void()> finished)
    : context_(context), target_(target), bus_(bus), finished_(std::move(finished)) {}

AutomationServer::~AutomationServer() {
    // The paths are withdrawn in the destructor body, while the exported objects still exist; the
    // members are destroyed only afterwards.
    if (itfObject_) bus_.unregisterObject(QLatin1String(dbus::kObjectPath));
    if (factoryObject_) bus_.unregisterObject(QLatin1String(dbus::kFactoryPath));
}

bool AutomationServer::start(QString* error) {
    if (!bus_.isConnected()) {
        if (error) {
            *error = QStringLiteral("Keine Verbindung zum D-Bus-Sitzungsbus: %1")
                         .arg(bus_.lastError().message());
        }
        return false;
    }
    factoryObject_ = std::make_unique<DBusCallObject>();
    // The adaptor becomes a child of factoryObject_ and is deleted with it, so no pointer is kept.
    new ClassFactoryAdaptor(factoryObject_.get(), *this);
    if (!bus_.registerObject(QLatin1String(dbus::kFactoryPath), factoryObject_.get(),
                             QDBusConnection::ExportAdaptors)) {
        if (error) *error = QStringLiteral("Die Klassenfabrik kann nicht angemeldet werden.");
        return false;
    }
    // The name is taken last, so a host that finds the class on the bus also finds the factory
    // exported.
    if (!bus_.registerService(QLatin1String(dbus::kClassName))) {
        if (error) {
            *error = QStringLiteral("Der Name %1 kann nicht belegt werden: %2")
                         .arg(QLatin1String(dbus::kClassName), bus_.lastError().message());
        }
        return false;
    }
    return true;
}

bool AutomationServer::CreateInstance(const QString& caller, QString& busName,
                                      QDBusObjectPath& path, QString* error) {
    // itf_ stays set after a success, so a second call is refused even once the host has left. A
    // failed registration resets it below, and a later call may try again.
    if (itf_) {
        if (error) {
            *error = QStringLiteral(
                "Dieser Prozess bedient bereits ein Objekt; jedes Objekt hat seinen eigenen "
                "Prozess.");
        }
        return false;
    }
    itf_ = std::make_unique<TPlenvoItf>(context_, target_);
    itfObject_ = std::make_unique<DBusCallObject>();
    new PlenvoItfAdaptor(itfObject_.get(), *itf_, [this] { end(); });
    if (!bus_.registerObject(QLatin1String(dbus::kObjectPath), itfObject_.get(),
                             QDBusConnection::ExportAdaptors)) {
        if (error) *error = QStringLiteral("Das Objekt kann nicht angemeldet werden.");
        // The exported object goes first, as its adaptor was handed *itf_; the members are
        // declared so that destruction keeps the same order.
        itfObject_.reset();
        itf_.reset();
        return false;
    }
    // Single use: the next host's call activates a process of its own.
    bus_.unregisterService(QLatin1String(dbus::kClassName));
    host_ = caller;
    // With an empty name there is nothing to watch, and only the adaptor's callback can reach end.
    if (!host_.isEmpty()) {
        hostWatch_ = std::make_unique<QDBusServiceWatcher>(
            host_, bus_, QDBusServiceWatcher::WatchForUnregistration);
        // The watcher is also the context object, so the lambda and its captured this go away
        // together with the watch.
        QObject::connect(hostWatch_.get(), &QDBusServiceWatcher::serviceUnregistered,
                         hostWatch_.get(), [this] { end(); });
        // The host may have left before the watch began.
        if (!bus_.interface()->isServiceRegistered(host_)) end();
    }
    busName = bus_.baseService();
    path = QDBusObjectPath(QLatin1String(dbus::kObjectPath));
    return true;
}

void AutomationServer::end() {
    // A release and the host's leaving can both occur. The flag is set before the callback, so
    // finished_ runs at most once even if it leads back here.
    if (ended_) return;
    ended_ = true;
    if (finished_) finished_();
}

}  // namespace plenvo
