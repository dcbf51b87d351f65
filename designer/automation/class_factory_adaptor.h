// The D-Bus adaptor of the class factory: `Plenvo.ClassFactory` at `/Factory`, method
// `CreateInstance() → (s busName, o objectPath)`, over the automation server. A refused creation
// is returned as the error `Plenvo.Error` with its reason.
//
// A child of the exported `DBusCallObject` (Qt's adaptor ownership); it borrows the server. Main
// thread only.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusObjectPath>

namespace plenvo {

class AutomationServer;

class ClassFactoryAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Plenvo.ClassFactory")
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"Plenvo.ClassFactory\">\n"
                "    <method name=\"CreateInstance\">\n"
                "      <arg name=\"busName\" type=\"s\" direction=\"out\"/>\n"
                "      <arg name=\"objectPath\" type=\"o\" direction=\"out\"/>\n"
                "    </method>\n"
                "  </interface>\n")

  public:
    ClassFactoryAdaptor(QObject* object, AutomationServer& server);

  public Q_SLOTS:
    // Replies (s busName, o objectPath) itself: the two results go out in one reply.
    void CreateInstance();

  private:
    // The context of the call being delivered.
    QDBusContext& context() const;
    AutomationServer& server_;
};

}  // namespace plenvo
