// The D-Bus adaptor of a host's event sink: the interface `Plenvo.IPlenvoItfEvents` over the
// host's `PlenvoItfEvents`, exported by the client library at the path it gives to `Advise`. An
// exception thrown by the host's callback goes back to the designer as the error `Plenvo.Error`
// with its message.
//
// A child of the exported `DBusCallObject` (Qt's adaptor ownership); it borrows the host's
// events. Thread of the host's event loop only.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>

#include "plenvo_itf_events.h"

namespace plenvo {

class EventSinkAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Plenvo.IPlenvoItfEvents")

  public:
    EventSinkAdaptor(QObject* object, PlenvoItfEvents& events);

  public Q_SLOTS:
    int OnGetFirst();
    int OnGetNext();
    int OnGetEof();
    QString OnGetExpr(const QString& sexpr);
    QString OnEditExpr(const QString& sexpr);

  private:
    // Runs a callback; an exception becomes the error reply and `failed` the value returned.
    template <typename Result, typename Call>
    Result answer(Call&& call, Result failed);
    // The context of the call being delivered.
    QDBusContext& context() const;

    PlenvoItfEvents& events_;
};

}  // namespace plenvo
