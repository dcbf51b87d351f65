/*
 * Passes a bus call for a new object on to the automation server and answers it by hand, with an
 * error reply on refusal or one message holding both results.
 */
#include "class_factory_adaptor.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include "automation_server.h"
#include "dbus_call_object.h"
#include "dbus_names.h"

namespace plenvo {

QDBusContext& ClassFactoryAdaptor::context() const {
    return DBusCallObject::of(*this);
}

ClassFactoryAdaptor::ClassFactoryAdaptor(QObject* object, AutomationServer& server)
    : QDBusAbstractAdaptor(object), server_(server) {}

void ClassFactoryAdaptor::CreateInstance() {
    // Outside a bus call there is no message to take the caller from or to reply to.
    if (!context().calledFromDBus()) return;
    QString busName, error;
    QDBusObjectPath objectPath;
    if (!server_.CreateInstance(context().message().service(), busName, objectPath, &error)) {
        context().sendErrorReply(QLatin1String(dbus::kErrorName), error);
        return;
    }
    // Without this mark QtDBus would send its own empty reply when the void slot returns, in
    // addition to the one built here.
    context().setDelayedReply(true);
    context().connection().send(
        context().message().createReply({busName, QVariant::fromValue(objectPath)}));
}

}  // namespace plenvo
