// The client library `PlenvoClient`: the designer's automation object for hosts written in C++,
// in the shape of the original object, over the D-Bus session bus.
//
// `PlenvoItf::create` asks the class factory of `Plenvo.PlenvoItf` for an object (the bus starts
// a designer process for it). The host sets `FileName`, perhaps `PrinterName` and
// `PrintDocName`, connects its events (`Advise` with an implementation of `PlenvoItfEvents`,
// exported on the host's connection) and calls `PreView`, `Print` or `Edit`: each call waits
// without time-out in a local event loop, in which the designer's events are answered by the
// host's callbacks (synchronously, in the designer's order). A callback that throws answers the
// designer with an error carrying its message. Failures come back as false with the designer's
// or the bus's message; destroying the object releases it, and the designer process ends.
//
// The object borrows the events implementation between Advise and Unadvise (or its own end) and
// the bus connection (a shared handle held by value). Thread of the host's event loop only; a
// Qt application object (QCoreApplication at least) must exist.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>
#include <optional>

#include "plenvo_itf_events.h"

class QObject;

namespace plenvo::client {

using plenvo::PlenvoItfEvents;

class PlenvoItf {
  public:
    // A new object; nothing, with the reason in `error`, when the class cannot be reached.
    static std::unique_ptr<PlenvoItf> create(
        QString* error, const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~PlenvoItf();
    PlenvoItf(const PlenvoItf&) = delete;
    PlenvoItf& operator=(const PlenvoItf&) = delete;

    // The properties; reading gives nothing when the call failed (see lastError).
    std::optional<QString> FileName() { return get("FileName"); }
    bool setFileName(const QString& v) { return set("FileName", v); }
    std::optional<QString> PrintDocName() { return get("PrintDocName"); }
    bool setPrintDocName(const QString& v) { return set("PrintDocName", v); }
    std::optional<QString> PrinterName() { return get("PrinterName"); }
    bool setPrinterName(const QString& v) { return set("PrinterName", v); }

    // Connects the host's events; false when the designer refused (a sink is connected).
    bool Advise(PlenvoItfEvents& events);
    bool Unadvise();

    bool PreView() { return run("PreView"); }
    bool Print() { return run("Print"); }
    bool Edit() { return run("Edit"); }

    // The designer process's bus name, and the message of the last failure.
    const QString& busName() const { return busName_; }
    const QString& lastError() const { return lastError_; }

  private:
    PlenvoItf(const QDBusConnection& bus, QString busName, QString path);
    std::optional<QString> get(const char* property);
    bool set(const char* property, const QString& value);
    bool run(const char* method);
    // Sends a call and waits for its reply, serving events meanwhile; false on an error reply.
    bool call(const QString& interface, const QString& method, const QVariantList& args,
              QVariant* result = nullptr);

    QDBusConnection bus_;
    QString busName_, path_, sinkPath_;
    std::unique_ptr<QObject> sink_;
    QString lastError_;
};

}  // namespace plenvo::client
