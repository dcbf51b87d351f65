#include "class_factory_adaptor.h"

#include <QDBusMessage>

#include "automation_server.h"
#include "dbus_names.h"

namespace plenvo {

ClassFactoryAdaptor::ClassFactoryAdaptor(QObject* object, AutomationServer& server)
    : QDBusAbstractAdaptor(object), server_(server) {}

QString ClassFactoryAdaptor::CreateInstance(QDBusObjectPath& objectPath) {
    const QString caller = calledFromDBus() ? message().service() : QString();
    QString busName, error;
    if (!server_.CreateInstance(caller, busName, objectPath, &error)) {
        if (calledFromDBus()) sendErrorReply(QLatin1String(dbus::kErrorName), error);
        return {};
    }
    return busName;
}

}  // namespace plenvo
