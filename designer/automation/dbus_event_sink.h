// The host's event sink over D-Bus: the host's connection (its unique bus name) and the object
// path it gave to `Advise`, called on the interface `Plenvo.IPlenvoItfEvents`.
//
// Every event is a blocking method call without time-out: the designer waits, handling no other
// bus message, until the host's handler answers. An error reply, a host that left the bus or an
// answer of the wrong type throws `PlenvoEventError` with the reason. The sink borrows the bus
// connection (a cheap shared handle held by value). Main thread only.
#pragma once

#include <QDBusConnection>
#include <QString>

#include "plenvo_itf_events.h"

namespace plenvo {

class DBusEventSink : public PlenvoItfEvents {
  public:
    DBusEventSink(const QDBusConnection& connection, const QString& host, const QString& path);

    const QString& host() const { return host_; }
    const QString& path() const { return path_; }

    int OnGetFirst() override { return callInt("OnGetFirst"); }
    int OnGetNext() override { return callInt("OnGetNext"); }
    int OnGetEof() override { return callInt("OnGetEof"); }
    QString OnGetExpr(const QString& sexpr) override { return callText("OnGetExpr", sexpr); }
    QString OnEditExpr(const QString& sexpr) override { return callText("OnEditExpr", sexpr); }

  private:
    QVariant call(const char* event, const QVariantList& args, int type);
    int callInt(const char* event);
    QString callText(const char* event, const QString& sexpr);

    QDBusConnection connection_;
    QString host_, path_;
};

}  // namespace plenvo
