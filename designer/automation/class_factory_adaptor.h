// The D-Bus adaptor of the class factory: `Plenvo.ClassFactory` at `/Factory`, method
// `CreateInstance() → (s busName, o objectPath)`, over the automation server. A refused creation
// is returned as the error `Plenvo.Error` with its reason.
//
// A child of the exported QObject (Qt's adaptor ownership); it borrows the server. Main thread
// only.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusObjectPath>

namespace plenvo {

class AutomationServer;

class ClassFactoryAdaptor : public QDBusAbstractAdaptor, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Plenvo.ClassFactory")

  public:
    ClassFactoryAdaptor(QObject* object, AutomationServer& server);

  public Q_SLOTS:
    QString CreateInstance(QDBusObjectPath& objectPath);

  private:
    AutomationServer& server_;
};

}  // namespace plenvo
