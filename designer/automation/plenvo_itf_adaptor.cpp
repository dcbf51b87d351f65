/*
 * Passes D-Bus calls and property accesses on to the automation object and turns its exceptions
 * into error replies. The three long-running methods share `run`, which saves the call's message
 * and connection beforehand and sends a failure itself, while `Advise` refuses through the current
 * context with `fail`. Without a bus call the methods still run, but their errors are dropped and
 * `Advise` does nothing.
 */
#include "plenvo_itf_adaptor.h"

#include <QDBusMessage>
#include <QTimer>

#include "dbus_call_object.h"
#include "dbus_event_sink.h"
#include "dbus_names.h"
#include "plenvo_itf.h"

namespace plenvo {

QDBusContext& PlenvoItfAdaptor::context() const {
    return DBusCallObject::of(*this);
}

PlenvoItfAdaptor::PlenvoItfAdaptor(QObject* object, TPlenvoItf& itf, std::function<void()> released)
    : QDBusAbstractAdaptor(object), itf_(itf), released_(std::move(released)) {}

QString PlenvoItfAdaptor::FileName() const {
    return itf_.FileName();
}

void PlenvoItfAdaptor::setFileName(const QString& value) {
    itf_.setFileName(value);
}

QString PlenvoItfAdaptor::PrintDocName() const {
    return itf_.PrintDocName();
}

void PlenvoItfAdaptor::setPrintDocName(const QString& value) {
    itf_.setPrintDocName(value);
}

QString PlenvoItfAdaptor::PrinterName() const {
    return itf_.PrinterName();
}

void PlenvoItfAdaptor::setPrinterName(const QString& value) {
    itf_.setPrinterName(value);
}

void PlenvoItfAdaptor::fail(const QString& message) {
    if (context().calledFromDBus())
        context().sendErrorReply(QLatin1String(dbus::kErrorName), message);
}

void PlenvoItfAdaptor::run(void (TPlenvoItf::*method)()) {
    // The call's context is needed after the method returns, when nested calls have come and
    // gone in modal windows.
    const bool fromBus = context().calledFromDBus();
    const QDBusMessage call = fromBus ? context().message() : QDBusMessage();
    // Only a placeholder without a bus call; sending below is guarded by `fromBus`.
    const QDBusConnection bus = fromBus ? context().connection() : QDBusConnection(QString());
    try {
        (itf_.*method)();
    } catch (const std::exception& e) {
        if (fromBus) {
            // Stops Qt from replying by itself when the slot returns, which would answer the call
            // twice. On success that automatic reply is the answer.
            call.setDelayedReply(true);
            bus.send(call.createErrorReply(QLatin1String(dbus::kErrorName),
                                           QString::fromUtf8(e.what())));
        }
    }
}

void PlenvoItfAdaptor::PreView() {
    run(&TPlenvoItf::PreView);
}

void PlenvoItfAdaptor::Print() {
    run(&TPlenvoItf::Print);
}

void PlenvoItfAdaptor::Edit() {
    run(&TPlenvoItf::Edit);
}

void PlenvoItfAdaptor::Advise(const QDBusObjectPath& sinkPath) {
    if (!context().calledFromDBus()) return;
    // Tested here so that the host gets an error reply; the result of `itf_.Advise` below is not
    // looked at.
    if (itf_.advised()) {
        fail(QStringLiteral("Es ist bereits eine Ereignissenke verbunden."));
        return;
    }
    // The host passes only a path; the bus name to call back is the sender of this message.
    itf_.Advise(std::make_unique<DBusEventSink>(context().connection(),
                                                context().message().service(), sinkPath.path()));
}

void PlenvoItfAdaptor::Unadvise() {
    itf_.Unadvise();
}

void PlenvoItfAdaptor::Release() {
    // After this call's reply has been sent.
    if (released_) QTimer::singleShot(0, this, released_);
}

}  // namespace plenvo
