// The QObject exported on the bus beneath an adaptor. QtDBus hands the context of the call being
// delivered (the message, the connection, the reply control) to the adaptor's parent, so the
// adaptors of the automation server sit on this object and read the context from it.
//
// Owned by the automation server; its adaptor is its child. Main thread only.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QObject>

namespace plenvo {

class DBusCallObject : public QObject, public QDBusContext {
    Q_OBJECT
  public:
    using QObject::QObject;

    // The context of the call delivered to `adaptor` (a child of a DBusCallObject).
    static QDBusContext& of(const QDBusAbstractAdaptor& adaptor) {
        return *static_cast<DBusCallObject*>(adaptor.parent());
    }
};

}  // namespace plenvo
